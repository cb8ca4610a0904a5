/*
 * Sorts an address by its scheme and acts on it in two stages. Handle runs before navigation and
 * only queues an old or new link with the owner or posts a hall command; Open later acts on the
 * queued link, rewriting its scheme to http first.
 */
#include "framework/web_link.h"

#include "framework/game_app.h"
#include "net/hall_ids.h"

namespace {

// Folds only ASCII A to Z, so the result does not depend on the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool StartsNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

int CWebLink::IsOld() const { return StartsNoCase(url_, "vlqold:") ? 1 : 0; }
int CWebLink::IsNew() const { return StartsNoCase(url_, "vlqnew:") ? 1 : 0; }
int CWebLink::IsBlank() const { return EqualsNoCase(url_, "about:blank") ? 1 : 0; }
int CWebLink::IsHttp() const { return StartsNoCase(url_, "http:") ? 1 : 0; }
int CWebLink::IsApp() const { return StartsNoCase(url_, "vlqapp:") ? 1 : 0; }

int CWebLink::IsAppCommand(std::string_view name) const {
  std::string command = "vlqapp://";
  command += name;
  command += '/';
  // The whole address must match, so anything after the final '/' makes the command unknown.
  return EqualsNoCase(url_, command) ? 1 : 0;
}

int CWebLink::Handle() {
  if (IsOld() || IsNew()) {
    // Without an owner nothing is posted, yet the result is still 1 and the view does not
    // navigate.
    if (owner_) owner_->PostWebLink(*this);
    return 1;
  }
  if (!IsApp()) return 0;
  uint32_t hallMessage = 0;
  if (IsAppCommand(kChangeClothing)) hallMessage = nbx::hall::kMsgChangeClothing;
  if (IsAppCommand(kBecomeMember)) hallMessage = nbx::hall::kMsgBecomeMember;
  if (hallMessage != 0) {
    if (GameApp* app = GetApp()) {
      app->PostHallCommand(hallMessage, static_cast<uint32_t>(app->GetUserId()), 0);
    }
    return 1;
  }
  // Nothing is carried out here for this command; the 1 only stops the navigation.
  return IsAppCommand(kMemberClose);
}

int CWebLink::Open() {
  GameApp* app = GetApp();
  if (!app) return 1;
  const std::string url = ToHttp();
  const int signing = app->IsStandalone() ? 0 : 1;
  if (IsNew()) {
    app->OpenUrlAsync(url, signing);
  } else if (IsOld() && owner_) {
    owner_->NavigateTo(app->BuildWebUrl(url, signing));
  }
  return 1;
}

std::string CWebLink::ToHttp() const {
  std::string out = "http";
  const size_t colon = url_.find(':');
  if (colon != std::string::npos) out.append(url_, colon, std::string::npos);
  return out;
}

std::string CWebLink::AppendQuery(std::string_view url, std::string_view params) {
  std::string out(url);
  if (params.empty()) return out;
  out += url.find('?') == std::string_view::npos ? '?' : '&';
  out += params;
  return out;
}
