/*
 * Turns raw page bytes into clean UTF-8, collects the style sheets and images the text names, and
 * resolves those names to web addresses or local file names. The charset is settled first, because
 * both the conversion and the parse depend on it. The resolvers answer a refused name with an
 * empty string, which the caller has to test for. No state is kept between calls.
 */
#include "framework/html_page.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "platform/text.h"

namespace web {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

// Length of the valid UTF-8 sequence at p (at most n bytes), 0 when it is not one.
size_t Utf8SequenceLength(const unsigned char* p, size_t n) {
  // n must be at least 1, since the lead byte is read before any length test.
  const unsigned char c = p[0];
  size_t len = 0;
  uint32_t min = 0;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  if (n < len) return 0;
  // The mask keeps the payload bits of the lead byte: 0x0F for three bytes. E4 B8 AD gives 4, then
  // 0x138, then 0x4E2D.
  uint32_t cp = c & (0x3F >> (len - 1));
  for (size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  // The minimum refuses overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogate halves are
  // refused as well.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

bool IsValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    const size_t len = Utf8SequenceLength(p + i, text.size() - i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string CleanUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    const size_t len = Utf8SequenceLength(p + i, text.size() - i);
    if (len == 0) {
      out += '?';
      // One byte is skipped, not the length the lead byte promised, so a valid character right
      // behind a broken one survives.
      ++i;
    } else {
      // The page text is later handed to the layout library as a C string, which a NUL would cut
      // short.
      if (!(len == 1 && p[i] == 0)) out.append(text.data() + i, len);
      i += len;
    }
  }
  return out;
}

// The charset after the first "charset=" of the text (quotes and blanks around it skipped), in
// lower case; "" when there is none.
std::string CharsetIn(std::string_view text) {
  const std::string lower = LowerAscii(text);
  const size_t at = lower.find("charset=");
  if (at == std::string::npos) return {};
  size_t i = at + 8;
  while (i < lower.size() && (lower[i] == '"' || lower[i] == '\'' || lower[i] == ' ')) ++i;
  size_t end = i;
  while (end < lower.size() && end - i < 40 &&
         (std::isalnum(static_cast<unsigned char>(lower[end])) || lower[end] == '-' ||
          lower[end] == '_')) {
    ++end;
  }
  return lower.substr(i, end - i);
}

// 1 for the UTF-8 names, 2 for the GBK family, 0 for anything else.
int CharsetKind(const std::string& name) {
  if (name == "utf-8" || name == "utf8") return 1;
  if (name == "gbk" || name == "gb2312" || name == "gb18030" || name == "x-gbk" ||
      name == "cp936" || name == "euc-cn") {
    return 2;
  }
  return 0;
}

bool HasScheme(std::string_view ref) {
  for (size_t i = 0; i < ref.size(); ++i) {
    const char c = ref[i];
    // "host:80" counts as having a scheme, while ":x" does not, and "//host:80/x" stops at its
    // first slash before the colon is reached.
    if (c == ':') return i > 0;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
      return false;
    }
  }
  return false;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// Removes "." and ".." segments from a path that starts with '/'.
std::string RemoveDotSegments(std::string_view path) {
  std::vector<std::string_view> out;
  size_t i = 1;
  bool trailing = false;
  // The bound includes path.size() so that the empty segment after a final slash is kept:
  // "/a/b/../c/" becomes "/a/c/". A ".." at the root pops nothing, and "/a/b/.." ends as "/a/".
  while (i <= path.size()) {
    size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view seg = path.substr(i, end - i);
    trailing = false;
    if (seg == ".") {
      trailing = true;
    } else if (seg == "..") {
      if (!out.empty()) out.pop_back();
      trailing = true;
    } else {
      out.push_back(seg);
    }
    i = end + 1;
  }
  std::string result;
  for (size_t k = 0; k < out.size(); ++k) {
    result += '/';
    result += out[k];
  }
  if (trailing || result.empty()) result += '/';
  return result;
}

void Walk(const GumboNode* node, PageRefs& refs, size_t maxRefs, int depth) {
  // The depth limit bounds the recursion on deeply nested pages; elements below it are not
  // scanned.
  if (!node || node->type != GUMBO_NODE_ELEMENT || depth > 512) return;
  const GumboElement& el = node->v.element;
  // Both lists count against the one limit, so many style sheets leave less room for images.
  auto count = [&] { return refs.styleSheets.size() + refs.images.size(); };
  if (el.tag == GUMBO_TAG_LINK) {
    const GumboAttribute* rel = gumbo_get_attribute(&el.attributes, "rel");
    const GumboAttribute* href = gumbo_get_attribute(&el.attributes, "href");
    // The whole rel value has to match, so "alternate stylesheet" is not taken.
    if (rel && href && LowerAscii(Trim(rel->value)) == "stylesheet" && count() < maxRefs) {
      refs.styleSheets.emplace_back(Trim(href->value));
    }
  } else if (el.tag == GUMBO_TAG_IMG) {
    const GumboAttribute* src = gumbo_get_attribute(&el.attributes, "src");
    if (src && count() < maxRefs) {
      const std::string value(Trim(src->value));
      if (!value.empty() &&
          std::find(refs.images.begin(), refs.images.end(), value) == refs.images.end()) {
        refs.images.push_back(value);
      }
    }
  }
  for (unsigned i = 0; i < el.children.length; ++i) {
    Walk(static_cast<const GumboNode*>(el.children.data[i]), refs, maxRefs, depth + 1);
  }
}

}  // namespace

PageCharset DetectPageCharset(std::string_view contentType, std::string_view body) {
  int kind = CharsetKind(CharsetIn(contentType));
  // The window is searched as plain bytes, so a "charset=" counts here even outside a meta tag. An
  // unknown name in the header also leads to this step.
  if (kind == 0) kind = CharsetKind(CharsetIn(body.substr(0, std::min(body.size(), kMetaCharsetWindow))));
  // Pure ASCII and empty bodies are valid UTF-8 and end up as such.
  if (kind == 0) kind = IsValidUtf8(body) ? 1 : 2;
  return kind == 2 ? PageCharset::kGbk : PageCharset::kUtf8;
}

std::string PageToUtf8(std::string_view contentType, std::string_view body) {
  if (DetectPageCharset(contentType, body) == PageCharset::kGbk) {
    return CleanUtf8(plat::GbkToUtf8(body));
  }
  return CleanUtf8(body);
}

PageRefs ScanPageRefs(std::string_view utf8, size_t maxRefs) {
  PageRefs refs;
  GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.data(), utf8.size());
  if (!output) return refs;
  // Walk copies the strings it keeps, so refs stays usable after the parse tree is destroyed.
  Walk(output->root, refs, maxRefs, 0);
  gumbo_destroy_output(&kGumboDefaultOptions, output);
  return refs;
}

std::string ResolveWebAddress(std::string_view base, std::string_view ref) {
  const std::string lowerBase = LowerAscii(base.substr(0, std::min<size_t>(base.size(), 8)));
  size_t schemeEnd;
  if (lowerBase.rfind("http://", 0) == 0) {
    schemeEnd = 7;
  } else if (lowerBase.rfind("https://", 0) == 0) {
    schemeEnd = 8;
  } else {
    return {};
  }
  ref = Trim(ref);
  if (HasScheme(ref)) return std::string(ref);
  // A failed search gives npos, which min turns into the end of the string; the searches below
  // rely on the same trick.
  const size_t authorityEnd = std::min(base.find_first_of("/?#", schemeEnd), base.size());
  const std::string_view origin = base.substr(0, authorityEnd);
  // Dropping two characters from the scheme part leaves "http:" or "https:" to put before the
  // ref's own slashes.
  if (ref.substr(0, 2) == "//") return std::string(base.substr(0, schemeEnd - 2)) + std::string(ref);
  const size_t fragment = std::min(base.find('#'), base.size());
  const std::string_view noFragment = base.substr(0, fragment);
  if (ref.empty()) return std::string(noFragment);
  if (ref[0] == '#') return std::string(noFragment) + std::string(ref);
  const size_t query = std::min(noFragment.find('?', authorityEnd), noFragment.size());
  const std::string_view path = noFragment.substr(authorityEnd, query - authorityEnd);
  if (ref[0] == '?') return std::string(origin) + (path.empty() ? "/" : std::string(path)) + std::string(ref);
  // Split the ref's own query and fragment off before its dot segments are removed.
  const size_t refTail = std::min(ref.find_first_of("?#"), ref.size());
  std::string joined;
  if (ref[0] == '/') {
    joined = std::string(ref.substr(0, refTail));
  } else {
    const size_t slash = path.rfind('/');
    joined = (slash == std::string_view::npos ? std::string("/") : std::string(path.substr(0, slash + 1))) +
             std::string(ref.substr(0, refTail));
  }
  return std::string(origin) + RemoveDotSegments(joined) + std::string(ref.substr(refTail));
}

std::string ResolveLocalName(std::string_view pageName, std::string_view ref) {
  ref = Trim(ref);
  ref = ref.substr(0, std::min(ref.find_first_of("?#"), ref.size()));
  if (ref.empty() || ref.find(':') != std::string_view::npos || ref[0] == '/' || ref[0] == '\\') {
    return {};
  }
  const size_t slash = pageName.find_last_of("\\/");
  // The ref is taken relative to the page's folder: "img/x.png" on the page "news\a.htm" gives
  // "news\img\x.png". An empty page name makes this a plain check of ref.
  std::string name(slash == std::string_view::npos ? std::string_view() : pageName.substr(0, slash + 1));
  name += ref;
  std::replace(name.begin(), name.end(), '/', '\\');
  // Every segment must be a plain name: no "..", no empty or "." segment.
  size_t i = 0;
  // The bound includes name.size(), so a trailing separator yields an empty segment and is
  // refused. "a/../b" is refused too, although it would stay inside the folder.
  while (i <= name.size()) {
    size_t end = name.find('\\', i);
    if (end == std::string::npos) end = name.size();
    const std::string_view seg(name.data() + i, end - i);
    if (seg.empty() || seg == "." || seg == "..") return {};
    i = end + 1;
  }
  return name;
}

}  // namespace web
