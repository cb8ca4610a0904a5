// The bytes of a web page before it is laid out: its charset, its text turned into UTF-8 for the
// layout library, the style sheets and images it names (found with the gumbo parser), and how
// the addresses it holds resolve against the page's own address or local folder. Everything here
// takes outside bytes and is bounded; none of it needs the engine.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace web {

// Caps of one navigation: the page itself, each style sheet or image, their number, and all of
// them together.
inline constexpr size_t kMaxPageBytes = 1024 * 1024;
inline constexpr size_t kMaxResourceBytes = 256 * 1024;
inline constexpr size_t kMaxResources = 64;
inline constexpr size_t kMaxBundleBytes = 4 * 1024 * 1024;
// How far into the page a <meta> charset is looked for.
inline constexpr size_t kMetaCharsetWindow = 1024;

enum class PageCharset { kUtf8, kGbk };

// The charset named by the Content-Type header, else by a "charset=" in the first 1024 bytes,
// else UTF-8 when the bytes are valid UTF-8, else GBK. Names other than the UTF-8 and GBK
// family are ignored.
PageCharset DetectPageCharset(std::string_view contentType, std::string_view body);
// Valid UTF-8 of the page: GBK pages converted, invalid UTF-8 sequences replaced by '?', NUL
// bytes dropped.
std::string PageToUtf8(std::string_view contentType, std::string_view body);

struct PageRefs {
  std::vector<std::string> styleSheets;  // href of every <link rel="stylesheet">, in order
  std::vector<std::string> images;       // src of every <img>, in order, without repeats
};
// The style sheets and images a page names, at most maxRefs in all.
PageRefs ScanPageRefs(std::string_view utf8, size_t maxRefs = kMaxResources);

// The absolute address of ref on a page at base (an http or https address): "" when base is not
// one. A ref with a scheme of its own is returned as it stands, so that the caller's check
// refuses it; "//host/x" takes base's scheme; dot segments are removed from the path.
std::string ResolveWebAddress(std::string_view base, std::string_view ref);

// The name, inside a local page folder, of ref on the page `pageName` (a name in that folder,
// '\' separated): "" when ref names a scheme, an absolute or drive path, or climbs out with
// "..". The result uses '\' between folders.
std::string ResolveLocalName(std::string_view pageName, std::string_view ref);

}  // namespace web
