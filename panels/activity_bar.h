// CActivityBar: the side bar's strip of platform activities (sign-in, relief, charge, exchange,
// tasks, lottery, ranking match), named "ActivityBar". It holds one CActivityIcon per activity
// the server switched on, in the order of the application's active list, inside a
// CActivityList that wraps them at its width; the icon under the pointer is highlighted. A
// click on an icon opens the activity's page in the bar's CWebDialog, one page at a time: the
// open page is closed first, so a second click on the same icon reloads its page.
//
// The list and the icons are engine objects registered with the bar; the dialog is registered
// too, made with the bar and removed with it.
#pragma once

#include <cstdint>

#include "engine/objects/control_base.h"

class CActivityList;
class CActivityIcon;
class CWebDialog;

class CActivityBar : public engine::ControlBase {
 public:
  static constexpr const char* kName = "ActivityBar";
  // The list's text colour (0x00BBGGRR) and line gap; the icons' spacing.
  static constexpr uint32_t kListTextColour = 0x0000FF;
  static constexpr int32_t kListLineGap = 0;
  static constexpr int32_t kListCharSpacing = 1;
  // The two background pieces, the second repeated down to the bar's bottom.
  static constexpr const char* kTopPiece = "SystemChatBox1";
  static constexpr const char* kRepeatedPiece = "SystemChatBox2";
  static constexpr int kActivityCount = 7;

  // The dialog title of activity id (0 to 6); "" for any other id.
  static const char* ActivityTitle(int id);

  CActivityBar();
  ~CActivityBar() override;

  void OnCreate() override;
  // An icon's click (engine::kInputLClick, wparam the activity id) opens its page; any other
  // event goes to the entity.
  int HandleEvent(const engine::EngineEvent* ev) override;

  // Fills the bar's rectangle with the list and its background; called after the container
  // sized and placed the bar.
  virtual void Layout();
  // Closes the open page, then opens the page configured for id when it has one. Always 1.
  virtual int OpenActivity(int id);

  CActivityList* GetList() const { return list_; }
  CWebDialog* GetWebDialog() const;
  // The icon of activity id, or null when it has none.
  CActivityIcon* GetIcon(int id) const;

 private:
  CActivityList* list_ = nullptr;
  uint32_t dialogId_ = 0;
  uint32_t iconIds_[kActivityCount] = {};
};
