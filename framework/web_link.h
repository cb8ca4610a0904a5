// CWebLink: one address a page of an embedded web view navigates to. The platform's pages link
// with schemes of their own: "vlqold:" opens the page in the same view with the signed
// parameters, "vlqnew:" opens it in the system browser, and "vlqapp://NAME/" is a command to
// the client or the hall. The views make one link for every navigation and ask it to handle
// the address before they fetch anything.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The event a view posts to itself for an old or new link it keeps; w is the kept link's
// number. The view opens the link and drops it when the event arrives, and drops it unopened
// when the view ends first.
constexpr uint32_t WM_WEBLINK = 0x85B9;

class CWebLink;

// What a link needs of the view that made it.
class WebLinkOwner {
 public:
  virtual ~WebLinkOwner() = default;
  // Keeps a copy of the link and posts WM_WEBLINK for it to the view itself.
  virtual void PostWebLink(const CWebLink& link) = 0;
  // Navigates the view to an address, as a click on it would.
  virtual int NavigateTo(const std::string& url) = 0;
};

class CWebLink {
 public:
  // The app commands, each the address "vlqapp://NAME/" in any letter case.
  static constexpr const char* kChangeClothing = "changeclothing";
  static constexpr const char* kBecomeMember = "becomemember";
  static constexpr const char* kMemberClose = "memberclose";

  CWebLink(WebLinkOwner* owner, std::string_view url) : owner_(owner), url_(url) {}
  virtual ~CWebLink() = default;
  CWebLink(const CWebLink&) = default;
  CWebLink& operator=(const CWebLink&) = default;

  // The scheme tests ignore letter case.
  virtual int IsOld() const;    // "vlqold:"
  virtual int IsNew() const;    // "vlqnew:"
  virtual int IsBlank() const;  // exactly "about:blank"
  virtual int IsHttp() const;   // "http:"
  virtual int IsApp() const;    // "vlqapp:"
  // 1 when the link was taken care of and the view must not navigate to it: an old or new link
  // (posted back to the owner as WM_WEBLINK), "changeclothing" and "becomemember" (posted to
  // the hall with the own user id) and "memberclose". 0 for anything else, an unknown command
  // or a command without its final '/' included.
  virtual int Handle();
  // Carries out an old or new link: a new one opens in the system browser, an old one in the
  // owner view, both as http addresses signed unless the client runs standalone. 1.
  virtual int Open();
  // "http" followed by the address from its first ':' on; "http" for an address without ':'.
  virtual std::string ToHttp() const;

  // The address with the parameters joined after '?', or after '&' when the address already
  // holds a '?'. Empty parameters leave the address as it is.
  static std::string AppendQuery(std::string_view url, std::string_view params);

  const std::string& Url() const { return url_; }
  WebLinkOwner* Owner() const { return owner_; }
  // 1 when the address is the app command NAME ("vlqapp://NAME/", any case).
  int IsAppCommand(std::string_view name) const;

 private:
  WebLinkOwner* owner_;
  std::string url_;
};
