// The web views of the client's dialogs and bars. CHtmlCtrl is the view used as a child control,
// with the full navigate call and the platform's link schemes (CWebLink) kept until their
// WM_WEBLINK event arrives; CChargeHtmlView, CAdvertHtmlView and CWebHtmlView share one
// implementation that turns links into actions, notes navigation errors and reports when a
// real page has loaded.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "framework/trusted_domains.h"
#include "framework/web_link.h"

class CHtmlCtrl : public CFixHtmlView, public WebLinkOwner {
 public:
  // The browser's navigate: flags, the target frame and the headers are accepted and not used
  // (there are no frames, and requests carry only the fetcher's headers); post data, when
  // given, is sent as a POST of postLength bytes (0: up to its first NUL).
  int Navigate(const char* url, uint32_t flags = 0, const char* targetFrame = nullptr,
               const char* headers = nullptr, const char* postData = nullptr,
               uint32_t postLength = 0);

  // WebLinkOwner.
  void PostWebLink(const CWebLink& link) override;
  int NavigateTo(const std::string& url) override;
  size_t PendingLinkCount() const { return links_.size(); }

  int HandleEvent(const engine::EngineEvent* ev) override;

 private:
  std::map<uintptr_t, CWebLink> links_;
  uintptr_t nextLink_ = 0;
};

// The shared implementation of the three platform views.
class CPlatformHtmlView : public CHtmlCtrl {
 public:
  int GetErrorFlag() const { return error_; }
  int GetLoadedFlag() const { return loaded_; }
  // Set by the owner: the "memberclose" command is passed on to the owner as WM_WEBLINK with
  // w = 0 and l = this view's id.
  void SetAppLinkFlag(int flag) { appLink_ = flag != 0 ? 1 : 0; }
  int GetAppLinkFlag() const { return appLink_; }

  virtual void ClickLinkByText(std::string_view text);

  void OnBeforeNavigate2(const std::string& url, int* cancel) override;
  void OnNavigateError(const std::string& url, int status, int* cancel) override;
  void OnDocumentComplete(const std::string& url) override;

 private:
  int error_ = 0;
  int loaded_ = 0;
  int appLink_ = 0;
};

class CChargeHtmlView : public CPlatformHtmlView {};

class CAdvertHtmlView : public CPlatformHtmlView {
 public:
  // Clicks every anchor of the page whose text equals `text` (GBK).
  void ClickLinkByText(std::string_view text) override;
};

class CWebHtmlView : public CPlatformHtmlView {};
