// DepositSectionChooser: the deposit-section part of the landlord table. It keeps the label
// under the table's deposit button (the current section's minimum in digit pictures), one panel
// per section count (made on first use and kept) listing the room's basic section and the
// configured ones with a select button beside every row but the current one, and the checks of
// the carried silver against a section's or the room's minimum that the select, start and
// change-table commands make. It talks to the server through the application's connection and
// reaches back into the view only through the hooks below.
//
// The objects belong to the host (the view): it registers them, receives the buttons'
// commands and the panels' drag input, and owns the deposit button itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/event.h"
#include "engine/core/rect.h"

namespace engine {
class Button;
class Entity;
class EngineObject;
class NumberText;
class TextEntity;
}  // namespace engine

class CLandlordApp;
class CLandlordGameInfo;

// Commands of the chooser's widgets, sent to the host.
inline constexpr uint32_t kCmdSectionsClose = 80000185;
inline constexpr uint32_t kCmdSectionSelectFirst = 80000186;  // + section index, to 80000189
inline constexpr uint32_t kCmdSectionsExitPrompt = 80000190;
inline constexpr uint32_t kCmdSectionsDragFirst = 80000191;   // + panel index, to 80000193

class DepositSectionChooser {
 public:
  static constexpr int kPanels = 3;
  static constexpr int kSelectButtons = 4;
  static constexpr double kLabelZ = 90000.0;
  static constexpr double kPanelZ = 90001.0;
  static constexpr const char* kOffText = "区间功能已关闭，您可在此房间继续游戏";
  static constexpr const char* kFailedText = "出现异常，请退回大厅后，重新进入";
  static constexpr const char* kBoxFace = "qjf打牌";
  static constexpr int kBoxSeconds = 10;
  static constexpr int kBoxFlags = 0x30;

  // What the chooser asks of the view.
  struct Hooks {
    std::function<engine::Entity*()> depositButton;
    std::function<engine::Rect()> viewRect;
    std::function<void()> changeTable;
    std::function<void()> showStartButton;
    std::function<void()> stopWaitSolo;
    // The welfare panel's charge action without its charge page: the panel is closed.
    std::function<void()> closeWelfarePanel;
  };

  void SetHost(engine::EngineObject* host) { host_ = host; }
  Hooks& GetHooks() { return hooks_; }

  // ---- The label and the button ----
  // Show 0 hides the deposit button; otherwise the button and the label under it (digits and
  // 以上, or whole ten-thousands and 万以上) go to the view's top-right corner and show.
  void ShowLabel(bool show, int minimum);
  void HideButton();

  // ---- Notifications and commands ----
  // A new section table from the server.
  void OnSections();
  // The deposit button: hides a shown panel with its select buttons, else shows the panel.
  void OnButton();
  // Builds (once per section count) and shows the panel of the current table.
  void ShowPanel();
  void CreateSelectButtons();
  void ShowSelectButtons(int current);
  void HideSelectButtons();
  // The select buttons beside the rows of the current count's panel; nothing when that panel
  // was never made.
  void PlaceSelectButtons();
  void CloseAll();
  // A select button: refused during a hand; otherwise the silver check, then the request.
  void Select(int section);
  // The drag input of a panel (0 to 2): it moves by the pointer's movement and the select
  // buttons follow. `input` is the engine's input record (null: nothing).
  void Drag(int panel, const engine::InputState* input);
  // The answer to a section request (240011), a change of the section service (240012), and
  // no table found (240013).
  void OnResult(const uint8_t* body, size_t length);
  void OnUpdate(const uint8_t* body, size_t length);
  void OnNoMatch();
  // The view's layout: the button, the label, every made panel and its select buttons.
  void Layout();

  // ---- Silver checks: 1 enough, 0 the command stops (a prompt or the charge page shows) ----
  // Against a section's minimum (the current one with useCurrent); the safe box is asked on
  // every call, before the comparison.
  int CheckSectionSilver(int section, bool useCurrent);
  // Against the room's minimum; the safe box is asked only when the silver falls short.
  int CheckRoomSilver();

  // ---- Read back ----
  int GetPendingSection() const { return pending_; }
  engine::TextEntity* GetLabel() const { return label_; }
  engine::NumberText* GetDigits() const { return digits_; }
  engine::TextEntity* GetPanel(int index) const;
  engine::Button* GetPanelCloseButton(int index) const;
  engine::Button* GetSelectButton(int index) const;
  bool IsPanelShown(int count) const;

 private:
  CLandlordApp* App() const;
  CLandlordGameInfo* Store() const;
  engine::Rect ViewRect() const;
  int64_t CarriedSilver() const;
  int SectionMinimum(int index) const;
  void Chat(const char* line) const;
  void ChatRed(const char* text) const;
  void Box(const char* text, bool exitOnOk) const;
  void SwitchedOff();
  // The silver check's end for a shortfall, or a failed safe-box query (false).
  int DecideShortfall(int64_t carried, int64_t minimum, bool boxOk, int64_t box,
                      const std::string& error, bool sectionPrompt);
  bool QuerySafeBox(int64_t* box, std::string* error) const;
  void DrawPanel(engine::TextEntity* panel, int count, int current);

  engine::EngineObject* host_ = nullptr;
  Hooks hooks_;
  engine::TextEntity* label_ = nullptr;
  engine::NumberText* digits_ = nullptr;
  std::array<engine::TextEntity*, kPanels> panels_{};
  std::array<engine::Button*, kPanels> panelClose_{};
  std::array<engine::Button*, kSelectButtons> select_{};
  int pending_ = -1;
};
