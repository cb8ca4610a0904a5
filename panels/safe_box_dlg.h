// The safe box: CSafeBoxDlg shows the balance kept on the server and opens the two transfer
// dialogs, CSaveDepositDlg (from the game into the box) and CTakeDepositDlg (from the box into
// the game, behind the protection-password key pad when the server asks for it). Every server
// step is one blocking request of the game connection, framed by the wait text; messages and
// questions are the application's message boxes, which answer with events.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/objects/dialog_base.h"

namespace engine {
class Button;
class TextEntity;
}  // namespace engine
class CComboInput;

inline constexpr const char* kSafeBoxDlgName = "SafeBoxDlg";
inline constexpr const char* kSaveDepositDlgName = "SaveDepositDlg";
// The take dialog's name is the key pad's receiver, kTakeDepositDlgName (num_key_pad_dlg.h).

// Commands of the safe-box dialogs.
inline constexpr uint32_t kSafeBoxAdvertClicked = 19840330;
inline constexpr uint32_t kSafeBoxOpenTake = 80000002;
inline constexpr uint32_t kSafeBoxOpenSave = 80000003;
inline constexpr uint32_t kSafeBoxHide = 80000004;
inline constexpr uint32_t kSafeBoxRefresh = 80000005;
inline constexpr uint32_t kDepositDone = 80000006;
inline constexpr uint32_t kSaveDepositOk = 80000007;
inline constexpr uint32_t kSaveDepositCancel = 80000008;
inline constexpr uint32_t kSaveDepositConfirmed = 80000009;
inline constexpr uint32_t kTakeDepositOk = 80000010;
inline constexpr uint32_t kTakeDepositCancel = 80000011;
// kCmdKeyPadAnswerForTake (80000012): the key pad's answer is ready; take now.

inline constexpr double kSafeBoxZ = 89900.0;
inline constexpr double kSaveDepositZ = 89970.0;
inline constexpr double kTakeDepositZ = 89960.0;
inline constexpr int32_t kMaxRememberedAmounts = 6;

// The messages of the safe box.
inline constexpr const char* kSafeBoxOpenFailed = "保险箱打开失败。";
inline constexpr const char* kEnterAmount = "请输入银子数额。";
inline constexpr const char* kSafeBoxFace = "qjf打牌";
inline constexpr int kSafeBoxMessageSeconds = 10;
inline constexpr int kSafeBoxMessageFlags = 0x30;
inline constexpr int kSafeBoxQuestionFlags = 0x35;

// The value of the leading decimal digits of `text` (after leading blanks); 0 without digits
// and 0 when the digits go beyond the 32-bit range, which callers treat as "no amount".
int32_t LeadingAmount(std::string_view text);

// The shared part of the two transfer dialogs: frame, title, the amount combo with its
// remembered amounts (program ini [DEPOSIT], key Save or Take), the two buttons.
class CDepositDlgBase : public engine::DialogBase {
 public:
  ~CDepositDlgBase() override;
  void DrawTitle() override;

  virtual void Create(const char* gameName);
  virtual void CreateClientCanvas();
  virtual void DrawContent() = 0;
  virtual void CreateAmountInput();
  virtual void CreateButtons();
  virtual void OnOK() = 0;
  // Hides the dialog and refreshes it.
  virtual void Close();

  void SetGameName(const char* name) { gameName_ = name ? name : ""; }
  const std::string& GetGameName() const { return gameName_; }
  void FocusAmount();
  // After a successful transfer: a new amount joins the list (beyond six the oldest goes) and
  // the list is written back; a remembered one changes nothing.
  void RememberAmount();
  void LoadAmounts();
  void FillAmountList();

  int32_t GetAmount() const { return amount_; }
  void SetAmount(int32_t amount) { amount_ = amount; }
  const std::vector<int32_t>& GetRemembered() const { return remembered_; }
  CComboInput* GetAmountInput() const { return input_; }
  engine::TextEntity* GetInnerCanvas() const { return inner_; }
  engine::Button* GetOkButton() const { return okButton_; }
  engine::Button* GetCancelButton() const { return cancelButton_; }
  engine::Button* GetCloseButton() const { return closeButton_; }
  int GetDrawCount() const { return draws_; }

 protected:
  struct Look {
    const char* name;
    const char* title;
    const char* iniKey;
    uint32_t okCode;
    uint32_t cancelCode;
    int inputX;  // the amount input's centre from the inner canvas's corner (H/W-dependent)
    int inputY;
  };
  virtual Look GetLook() const = 0;
  // The amount typed into the input (its leading digits).
  int32_t ReadAmount() const;
  // A message box with the safe box's look, and its OK event when given.
  void Message(const char* text, const engine::EngineEvent* ok) const;
  // Calls the handler of the object of that name with {0, code, 0, 0}.
  void SendTo(const char* name, uint32_t code);
  void DrawTexts(const char* const* texts, const int (*at)[2], int n);

  int32_t amount_ = 0;
  std::string gameName_;
  std::string title_;
  CComboInput* input_ = nullptr;
  std::vector<int32_t> remembered_;
  engine::TextEntity* inner_ = nullptr;
  engine::Button* okButton_ = nullptr;
  engine::Button* cancelButton_ = nullptr;
  engine::Button* closeButton_ = nullptr;
  int draws_ = 0;
};

class CSaveDepositDlg : public CDepositDlgBase {
 public:
  int HandleEvent(const engine::EngineEvent* ev) override;
  void DrawContent() override;
  // Checks the amount, asks whether to save it, and hides.
  void OnOK() override;
  virtual void DoSave();

 protected:
  Look GetLook() const override;
};

class CTakeDepositDlg : public CDepositDlgBase {
 public:
  int HandleEvent(const engine::EngineEvent* ev) override;
  void DrawContent() override;
  // Checks the amount and asks for the key pad's challenge (or takes at once without one).
  void OnOK() override;
  virtual void DoTake();

 protected:
  Look GetLook() const override;
};

class CSafeBoxDlg : public engine::DialogBase {
 public:
  static constexpr int32_t kWidth = 366;
  static constexpr int32_t kHeight = 235;

  ~CSafeBoxDlg() override;
  int HandleEvent(const engine::EngineEvent* ev) override;
  void DrawTitle() override;

  virtual void Create(int32_t balance);
  virtual void CreateClientCanvas();
  virtual void DrawContent();
  virtual void CreateButtons();
  virtual void OpenSaveDialog();
  virtual void OpenTakeDialog();

  // A negative balance is ignored.
  void SetBalance(int32_t balance) {
    if (balance >= 0) balance_ = balance;
  }
  int32_t GetBalance() const { return balance_; }
  // Ignored unless both are above 0.
  void SetSize(int32_t w, int32_t h) {
    if (w > 0 && h > 0) {
      width_ = w;
      height_ = h;
    }
  }
  // Asks the server for the balance again (no wait text); redrawn only when it changed.
  void RefreshBalance();
  void RecentreTransferDialogs();
  // Hands an address to the hall, which opens it (kind 1: in the browser). The hall link that
  // carries it is not part of this dialog; the frame's link overrides this.
  virtual void SendUrlToHall(const std::string& address, int kind);

  // How many times the content was drawn (a redraw is visible work; tests count it).
  int GetDrawCount() const { return draws_; }
  CSaveDepositDlg* GetSaveDialog() const { return save_; }
  CTakeDepositDlg* GetTakeDialog() const { return take_; }
  engine::Button* GetTakeButton() const { return takeButton_; }
  engine::Button* GetSaveButton() const { return saveButton_; }
  engine::Button* GetCloseButton() const { return closeButton_; }
  engine::Button* GetDoneButton() const { return doneButton_; }
  engine::TextEntity* GetAdvert() const { return advert_; }

 private:
  engine::Button* MakeButton(const char* image, uint32_t code, const char* caption);

  int32_t balance_ = 0;
  int32_t width_ = kWidth;
  int32_t height_ = kHeight;
  CSaveDepositDlg* save_ = nullptr;
  CTakeDepositDlg* take_ = nullptr;
  std::string title_;
  engine::TextEntity* advert_ = nullptr;
  engine::Button* takeButton_ = nullptr;
  engine::Button* saveButton_ = nullptr;
  engine::Button* doneButton_ = nullptr;
  engine::Button* closeButton_ = nullptr;
  int draws_ = 0;
};

// Reads the balance (word 1) from a successful open; false (with the error text) otherwise.
bool OpenSafeBoxRequest(int32_t& balance);
