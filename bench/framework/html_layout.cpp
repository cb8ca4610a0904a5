// Layout of a 30 KB advert page (text, a table of scores, ten small pictures) in a web view,
// beside litehtml laying out the same page for a minimal in-memory container (fixed-width text,
// nothing drawn) in the same run.
//   layout: bar 2x the minimal container's layout
//   layout and paint into a view: bar 15 ms
#include <benchmark/benchmark.h>

#include <litehtml/litehtml.h>

#include <memory>
#include <string>

#include "engine/core/game_core.h"
#include "engine/graphics/paint_back_buffer.h"
#include "engine/objects/object_module.h"
#include "engine/resources/resource_module.h"
#include "framework/html_view.h"

namespace {

using namespace engine;

// Builds the same page on each call, so both benchmarks lay out identical input. The heading,
// pictures and table come first, and repeated paragraphs then fill the page up to its size.
std::string AdvertPage() {
  std::string page = "<html><head><title>Advert</title></head><body><h2>This week</h2>";
  for (int i = 0; i < 10; ++i) {
    page += "<img src=\"pic" + std::to_string(i) + ".png\" width=24 height=24> ";
  }
  page += "<table border=1>";
  // Cell texts differ from row to row: the first row reads 1, player 0, 10000 and the last reads
  // 60, player 413, 7817.
  for (int row = 0; row < 60; ++row) {
    page += "<tr><td>" + std::to_string(row + 1) + "</td><td>player " + std::to_string(row * 7) +
            "</td><td><b>" + std::to_string(10000 - row * 37) + "</b></td></tr>";
  }
  page += "</table>";
  // The size is tested before each append, so the page ends past 30,720 bytes by less than one
  // paragraph, plus the closing tags.
  while (page.size() < 30 * 1024) {
    page += "<p>Play three hands today and win a prize. <a href=\"vlqnew://shop.test/\">Shop</a>"
            " <i>Offer ends on Sunday.</i></p>";
  }
  return page + "</body></html>";
}

// The minimal container: every glyph 6 px wide, fonts 14 px tall, nothing drawn.
class MinimalContainer : public litehtml::document_container {
 public:
  // Every font gets the same handle, 1, because text_width ignores the handle and delete_font has
  // nothing to release. Metrics follow the requested size: 12 gives an ascent of 12, a descent of
  // 2 and a height of 14.
  litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int, litehtml::font_style,
                                 unsigned int, litehtml::font_metrics* fm) override {
    if (fm) {
      fm->height = size + 2;
      fm->ascent = size;
      fm->descent = 2;
      fm->x_height = size / 2;
      fm->draw_spaces = false;
    }
    return 1;
  }
  void delete_font(litehtml::uint_ptr) override {}
  // Counts bytes, which equals glyphs here because the page is plain ASCII: "player 413" is 10
  // bytes, so 60 px. Bold and heading text measure the same as body text.
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr) override {
    return 6 * static_cast<int>(std::char_traits<char>::length(text));
  }
  void draw_text(litehtml::uint_ptr, const litehtml::tchar_t*, litehtml::uint_ptr,
                 litehtml::web_color, const litehtml::position&) override {}
  // Multiplying before dividing keeps the ratio in integer arithmetic: 12 pt gives 1152 / 72 = 16
  // px, while 96 / 72 taken first would truncate to 1. Fractions are dropped, so 10 pt gives 13.
  int pt_to_px(int pt) const override { return pt * 96 / 72; }
  int get_default_font_size() const override { return 12; }
  const litehtml::tchar_t* get_default_font_name() const override { return ""; }
  void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override {}
  void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
  // No picture is loaded, so there is no natural size to report; the page's img tags carry their
  // own 24 by 24 size.
  void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*, litehtml::size& sz) override {
    sz.width = sz.height = 0;
  }
  void draw_background(litehtml::uint_ptr, const litehtml::background_paint&) override {}
  void draw_borders(litehtml::uint_ptr, const litehtml::borders&, const litehtml::position&,
                    bool) override {}
  void set_caption(const litehtml::tchar_t*) override {}
  void set_base_url(const litehtml::tchar_t*) override {}
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
  void set_cursor(const litehtml::tchar_t*) override {}
  void transform_text(litehtml::tstring&, litehtml::text_transform) override {}
  void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
  void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
  void del_clip() override {}
  // Matches the 400 px passed to render and the 400 by 300 view of the other benchmark, so both
  // lay out to the same width.
  void get_client_rect(litehtml::position& client) const override {
    client = litehtml::position(0, 0, 400, 300);
  }
  // A null result makes litehtml create its own element for the tag.
  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*,
                                                    const litehtml::string_map&,
                                                    const std::shared_ptr<litehtml::document>&) override {
    return nullptr;
  }
  // The 96 dpi here agrees with the ratio in pt_to_px, and the sizes agree with get_client_rect.
  void get_media_features(litehtml::media_features& media) const override {
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = 400;
    media.height = media.device_height = 300;
    media.color = 8;
    media.resolution = 96;
  }
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "zh";
    culture = "CN";
  }
};

// Each pass parses the page, lays it out and destroys the document, all inside the timing. The
// context and container are made once and outlive every document, which keeps using the container
// until it is destroyed.
void BM_MinimalContainerLayout(benchmark::State& state) {
  const std::string page = AdvertPage();
  litehtml::context context;
  // This short sheet supplies the default display values. The later table rule wins over the block
  // rule that also names table, as both have equal specificity.
  context.load_master_stylesheet("html,body,div,p,h2,table{display:block} table{display:table}"
                                 "tr{display:table-row} td{display:table-cell} head{display:none}");
  MinimalContainer container;
  for (auto _ : state) {
    auto doc = litehtml::document::createFromUTF8(page.c_str(), &container, &context);
    doc->render(400);
    benchmark::DoNotOptimize(doc->height());
  }
}
BENCHMARK(BM_MinimalContainerLayout)->Unit(benchmark::kMillisecond);

// Module setup and view creation stay outside the timed loop; each pass gives the same page to the
// same view.
void BM_HtmlViewLayoutAndPaint(benchmark::State& state) {
  const std::string page = AdvertPage();
  GameCore core;
  core.LoadModule(std::make_unique<ResourceModule>(), true, true);
  auto objects = std::make_unique<ObjectModule>();
  // The raw pointer is taken before the move, which leaves the unique_ptr empty; the paint module
  // below is handled the same way.
  ObjectModule* om = objects.get();
  core.LoadModule(std::move(objects), true, false);
  auto paint = std::make_unique<GdiPaintModule>();
  GdiPaintModule* pm = paint.get();
  core.LoadModule(std::move(paint), true, true);
  pm->Resize(400, 300);
  // The centre is half of 400 by 300, so the visible area starts at the origin and covers the
  // paint surface exactly.
  om->SetViewCentre(200, 150);
  om->SetViewSize(400, 300);
  auto* view = om->Add(std::make_unique<HtmlView>());
  view->CreateView(400, 300);
  for (auto _ : state) {
    view->ShowHtml(page, "http://ad.test/week.html");
    benchmark::DoNotOptimize(view->GetDocumentHeight());
  }
  core.UnloadAll();
}
BENCHMARK(BM_HtmlViewLayoutAndPaint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
