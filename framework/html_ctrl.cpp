/*
 * Turns link addresses and navigation callbacks into actions of the web views. A posted link is
 * stored under a running number and just that number travels in the WM_WEBLINK event, whose
 * handler looks it up, removes it and opens it. The platform views test an address before it is
 * fetched and cancel the navigation when the link handles it itself.
 */
#include "framework/html_ctrl.h"

#include <cstring>

#include "engine/core/event.h"

namespace {

bool ContainsNoCase(std::string_view text, std::string_view part) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower.find(part) != std::string::npos;
}

}  // namespace

int CHtmlCtrl::Navigate(const char* url, uint32_t, const char*, const char*, const char* postData,
                        uint32_t postLength) {
  if (!url) return 0;
  if (!postData) return NavigateUrl(url);
  const std::string post(postData, postLength != 0 ? postLength : std::strlen(postData));
  return NavigateUrl(url, &post);
}

void CHtmlCtrl::PostWebLink(const CWebLink& link) {
  const uintptr_t number = ++nextLink_;
  links_.emplace(number, CWebLink(this, link.Url()));
  engine::EngineEvent ev;
  // Without a delivered event nothing would come back for this entry, so a failed post removes it
  // again.
  if (!PostEvent(engine::MakeEvent(&ev, GetId(), WM_WEBLINK, number, 0))) links_.erase(number);
}

int CHtmlCtrl::NavigateTo(const std::string& url) { return Navigate(url.c_str()); }

int CHtmlCtrl::HandleEvent(const engine::EngineEvent* ev) {
  if (ev && ev->code == WM_WEBLINK) {
    auto it = links_.find(ev->wparam);
    if (it == links_.end()) return 1;
    // Copied and erased before Open runs, so neither the entry nor the iterator is needed while
    // the link acts.
    CWebLink link = it->second;
    links_.erase(it);
    link.Open();
    return 1;
  }
  return CFixHtmlView::HandleEvent(ev);
}

void CPlatformHtmlView::ClickLinkByText(std::string_view) {}

void CPlatformHtmlView::OnBeforeNavigate2(const std::string& url, int* cancel) {
  CWebLink link(this, url);
  if (link.Handle()) {
    if (appLink_ && link.IsAppCommand(CWebLink::kMemberClose)) {
      if (engine::Entity* owner = GetOwner()) {
        engine::EngineEvent ev;
        PostEvent(engine::MakeEvent(&ev, owner->GetId(), WM_WEBLINK, 0, GetId()));
      }
    }
    *cancel = 1;
    return;
  }
  if (ContainsNoCase(url, "navcancl.")) error_ = 1;
  CFixHtmlView::OnBeforeNavigate2(url, cancel);
}

void CPlatformHtmlView::OnNavigateError(const std::string&, int, int* cancel) {
  *cancel = 0;
  error_ = 1;
}

void CPlatformHtmlView::OnDocumentComplete(const std::string& url) {
  // The view reports its own error page as complete too; error_, set just before that, keeps
  // loaded_ at 0.
  if (!url.empty() && !ContainsNoCase(url, "about:blank") && error_ == 0) loaded_ = 1;
}

void CAdvertHtmlView::ClickLinkByText(std::string_view text) { ClickAnchorsByText(text); }
