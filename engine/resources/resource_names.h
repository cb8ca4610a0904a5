// Resource names: a resource is known under its title followed by the kind ending of its
// extension ("Back.png" is "Back.imge"), and carries the RSHash of its extension as its type
// and the hash of the type's kind as its kind word.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/res_key.h"

namespace engine {

// The kind ending for a lower-case extension with its dot (".png" gives ".imge"); any other
// extension, or none, gives the extension itself.
std::string AppendKindExtension(const std::string& extension);

// The kind hash of a type word: RSHash of the kind ending of the first extension whose RSHash
// equals type; type itself for extensions without a kind.
uint32_t KindOfType(uint32_t type);

// The name a file gets: alias (or the file's title when alias is null) plus the kind ending of
// its extension.
std::string ResourceNameOfFile(const char* path, const char* alias = nullptr);
// The type word of a file: RSHash of its extension, lower case, with its dot.
uint32_t ResourceTypeOfFile(const char* path);

// Longest resource name (ending included).
inline constexpr size_t kMaxResourceName = 259;

}  // namespace engine
