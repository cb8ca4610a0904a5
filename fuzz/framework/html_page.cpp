// Web page bytes over hostile input: the first byte picks the Content-Type header (none, UTF-8,
// GBK, another charset), the rest is the page. The page goes through the charset rules, the scan
// for its style sheets and images, the resolution of every address it names, and a layout by a
// view with no canvas, whose every navigation is cancelled, so nothing is fetched or drawn.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/html_page.h"
#include "framework/html_view.h"

namespace {

class OfflineView : public HtmlView {
 public:
  void OnBeforeNavigate2(const std::string&, int* cancel) override { *cancel = 1; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 16 * 1024) return 0;
  static const char* const kTypes[] = {"", "text/html; charset=utf-8", "text/html; charset=gbk",
                                       "text/html; charset=iso-8859-1"};
  const std::string_view type = kTypes[data[0] % 4];
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string utf8 = web::PageToUtf8(type, body);
  if (utf8.find('\0') != std::string::npos) __builtin_trap();
  const web::PageRefs refs = web::ScanPageRefs(utf8);
  if (refs.styleSheets.size() + refs.images.size() > web::kMaxResources) __builtin_trap();
  for (const std::string& ref : refs.images) {
    (void)web::ResolveWebAddress("http://fuzz.test/dir/page.html?q=1", ref);
    const std::string local = web::ResolveLocalName("ad\\index.html", ref);
    // A local name never climbs out of its folder.
    const std::string wrapped = "\\" + local + "\\";
    if (wrapped.find("\\..\\") != std::string::npos) __builtin_trap();
  }
  OfflineView view;
  view.CreateView(320, 240);
  view.ShowHtml(utf8, "http://fuzz.test/dir/page.html");
  view.PointerMove(10, 10);
  view.PointerDown(10, 10);
  view.PointerUp(10, 10);
  view.ScrollBy(100);
  view.ClickAnchorsByText("a");
  return 0;
}
