// Opening a web address in the user's browser (only http and https addresses) or a local folder
// in the file manager, each handed as one argument to xdg-open through posix_spawn (never a
// shell).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Whether the text is an http or https address that may be opened: the scheme (any letter
// case) followed by "://", a host, and no blank, control byte or quote anywhere.
bool IsOpenableUrl(std::string_view url);

// Opens the address in the browser; false when it is not openable or xdg-open cannot start.
// The address is GBK; it is converted to UTF-8 for the browser.
bool OpenUrl(std::string_view url);

// Whether a program-form folder path ("C:\...\" or "\...") names an existing folder that
// lies inside one of the given program-form root folders (or is one), once both are resolved
// on disk: "..", symbolic links and letter case cannot lead out of the roots.
bool IsOpenableFolder(std::string_view folder, const std::vector<std::string>& roots);

// Opens an existing folder in the file manager (xdg-open with the resolved Linux path as its
// one argument); false when it is not a folder or xdg-open cannot start.
bool OpenFolder(std::string_view folder);

}  // namespace plat
