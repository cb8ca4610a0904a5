// Blocking message boxes for start-up failures and fatal errors, shown by SDL. Headless runs
// (and runs where no box can be shown) answer at once without waiting: with the box's safe
// answer (OK, Cancel or No), or with what a test installed. The text also goes to standard
// error there, so that a failing run says why.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace plat {

class Window;

enum class MsgBoxButtons { Ok, OkCancel, YesNo };
enum class MsgBoxIcon { None, Info, Warning, Error };
// Numbered as the classic answers.
enum class MsgBoxAnswer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// Title and text are GBK. `owner` may be null (no window yet).
MsgBoxAnswer ShowMessageBox(const Window* owner, std::string_view title, std::string_view text,
                            MsgBoxButtons buttons, MsgBoxIcon icon);

// What a shown box looked like, for the headless answerer.
struct MsgBoxRequest {
  std::string title;  // GBK
  std::string text;   // GBK
  MsgBoxButtons buttons;
  MsgBoxIcon icon;
};

// Installs the answerer of headless boxes; an empty function restores the safe answer.
void SetHeadlessMsgBoxAnswerer(std::function<MsgBoxAnswer(const MsgBoxRequest&)> answerer);

}  // namespace plat
