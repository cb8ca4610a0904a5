// HtmlView: an engine control that shows a web page. Its body is a text canvas; the page is laid
// out by litehtml and drawn through the canvas alone (the font engine's text, filled rectangles
// and lines, decoded pictures), so a page looks like the rest of the client and draws headless.
//
// A navigation is fetched by one worker thread per view: the page over platform/http, then the
// style sheets and images it names. The worker posts the whole bundle to the view's own loop
// window, so the layout happens on the UI thread; a new navigation or the view's end cancels and
// joins the worker. There are no scripts, no cookies and no form input: "javascript:" addresses
// do nothing and forms do not submit.
//
// Local pages are .html files under the platform folder's "Share\web\"; their style sheets and
// images come from the same folder, and nothing on them may name a scheme or climb out of it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/objects/control_base.h"
#include "platform/http.h"
#include "platform/loop.h"
#include "platform/sync.h"

namespace engine {
class TextEntity;
struct ImageData;
}  // namespace engine

namespace web {
class PageDocument;
}

// The folder of local pages, below the platform folder.
inline constexpr const char* kLocalPageFolder = "Share\\web\\";

// What the worker brings back for one navigation.
struct PageBundle {
  uint64_t navigation = 0;
  std::string url;       // the address asked for
  std::string finalUrl;  // after redirects
  plat::HttpError error = plat::HttpError::kNone;
  int status = 0;
  std::string detail;
  std::string html;  // UTF-8
  std::map<std::string, std::string> styleSheets;  // resolved address -> UTF-8 text
  std::map<std::string, std::string> images;       // resolved address -> file bytes
  std::vector<std::string> refused;                // addresses the filter refused
};

class HtmlView : public engine::ControlBase {
 public:
  // Asks whether a redirect or a style sheet or image may be fetched. It runs on the worker
  // thread and must not touch the view.
  using FetchFilter = std::function<bool(const std::string& url)>;

  HtmlView();
  ~HtmlView() override;

  // Makes the w x h canvas (white) as the body and takes the pointer and the wheel on it. The
  // view must be registered first.
  virtual void CreateView(int w, int h);
  engine::TextEntity* Canvas() const { return canvas_; }
  int ViewWidth() const { return width_; }
  int ViewHeight() const { return height_; }

  // Navigates: the address goes through OnBeforeNavigate2 first. "javascript:" does nothing,
  // "about:blank" is an empty page, http and https are fetched; anything else is refused.
  // 1 when the navigation started (or was done at once), 0 when cancelled or refused.
  int NavigateUrl(const std::string& url, const std::string* postData = nullptr);
  // Opens Share\web\<name> (no scheme, no absolute path, no ".."); 0 when refused or unreadable.
  int OpenLocalPage(const std::string& name);
  // Lays out HTML given as UTF-8, as if it came from `url` (no fetch; images must be in `bundle`).
  void ShowHtml(const std::string& utf8, const std::string& url);
  // Level 3 fetches the page again (there is no cache); other levels redraw.
  void RefreshPage(int level);
  // Cancels the worker and waits for it.
  void StopLoading();
  bool IsLoading() const;

  // What a navigation decides and reports. The defaults: nothing cancelled, the error page shown.
  virtual void OnBeforeNavigate2(const std::string& url, int* cancel);
  virtual void OnNavigateError(const std::string& url, int status, int* cancel);
  virtual void OnDocumentComplete(const std::string& url);
  // The filter the worker applies to redirects and subresources; the default lets all through.
  virtual FetchFilter MakeFetchFilter() const { return nullptr; }

  const std::string& GetLocationUrl() const { return location_; }
  // The page's <title> in GBK.
  const std::string& GetTitle() const { return title_; }
  int GetDocumentHeight() const;
  int GetScrollY() const { return scrollY_; }
  void ScrollBy(int dy);

  // Pointer on the canvas, in canvas pixels (the engine's input events arrive here too).
  void PointerMove(int x, int y);
  void PointerDown(int x, int y);
  void PointerUp(int x, int y);
  void PointerLeave();
  // Clicks every anchor whose text equals `text` (GBK); the number clicked.
  int ClickAnchorsByText(std::string_view text);

  int HandleEvent(const engine::EngineEvent* ev) override;

  // Only tests set it: curl resolve entries ("host:port:127.0.0.1") for every fetch.
  static void SetHostMapForTests(std::vector<std::string> entries);

  // Called by the layout container.
  void OnAnchorFromPage(const std::string& resolvedUrl);
  const engine::ImageData* FindPicture(const std::string& key) const;
  const std::string* FindStyleSheet(const std::string& key) const;
  std::string ResolveRef(std::string_view ref) const;
  void SetTitleFromPage(const std::string& utf8);
  void SetHandCursor(bool hand);

 protected:
  // An anchor click or a click by text: the default navigates there (local pages stay local).
  virtual void OnAnchorClick(const std::string& url);

 private:
  void StartFetch(const std::string& url, const std::string* postData);
  void OnBundle(PageBundle bundle);
  void ApplyBundle(const PageBundle& bundle, const std::string& html, const std::string& url);
  void Layout();
  void Paint();
  void ClearPictures();
  void RunPendingClick();
  void PointerFromEvent(const engine::EngineEvent* ev, int* x, int* y) const;

  engine::TextEntity* canvas_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int scrollY_ = 0;
  std::string location_;
  std::string localName_;  // the local page shown, "" for a web page
  std::string title_;
  std::string lastPost_;
  bool lastHadPost_ = false;

  std::unique_ptr<web::PageDocument> document_;
  std::map<std::string, std::unique_ptr<engine::ImageData>> pictures_;
  std::map<std::string, std::string> styleSheets_;
  std::string pendingClick_;
  bool handCursor_ = false;

  plat::WindowId loopWindow_ = 0;
  uint64_t navigation_ = 0;
  std::shared_ptr<std::atomic<bool>> cancel_;
  std::unique_ptr<plat::Thread> worker_;
};
