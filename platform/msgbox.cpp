/*
 * Shows a modal SDL message box and turns the pressed button into an answer, or finds an answer
 * without a display. ShowMessageBox first packs its arguments into a request, which serves both
 * headless runs and a box that SDL fails to show. Either case goes through AnswerWithoutDisplay,
 * which asks the installed answerer, if there is one, and checks that its answer belongs to the
 * box. That answerer is the only state kept between calls, guarded by g_mutex.
 */
#include "platform/msgbox.h"

#include <SDL.h>

#include <cstdio>
#include <mutex>

#include "platform/text.h"
#include "platform/window.h"

namespace plat {
namespace {

std::mutex g_mutex;
std::function<MsgBoxAnswer(const MsgBoxRequest&)> g_answerer;

// The answer that cannot do harm: the box is dismissed.
MsgBoxAnswer SafeAnswer(MsgBoxButtons buttons) {
  switch (buttons) {
    case MsgBoxButtons::OkCancel:
      return MsgBoxAnswer::Cancel;
    case MsgBoxButtons::YesNo:
      return MsgBoxAnswer::No;
    default:
      return MsgBoxAnswer::Ok;
  }
}

MsgBoxAnswer AnswerWithoutDisplay(const MsgBoxRequest& request) {
  std::fprintf(stderr, "[message box] %s: %s\n", GbkToUtf8(request.title).c_str(),
               GbkToUtf8(request.text).c_str());
  std::function<MsgBoxAnswer(const MsgBoxRequest&)> answerer;
  {
    // Copied out so that the answerer runs without the lock and may itself show a box or install
    // another answerer.
    std::lock_guard lock(g_mutex);
    answerer = g_answerer;
  }
  MsgBoxAnswer answer = answerer ? answerer(request) : SafeAnswer(request.buttons);
  // An answer the box does not offer falls back to the safe one.
  const bool offered = answer == MsgBoxAnswer::Ok       ? request.buttons != MsgBoxButtons::YesNo
                       : answer == MsgBoxAnswer::Cancel ? request.buttons == MsgBoxButtons::OkCancel
                                                        : request.buttons == MsgBoxButtons::YesNo;
  // For example, Yes for an OkCancel box is not offered, so Cancel is returned.
  return offered ? answer : SafeAnswer(request.buttons);
}

}  // namespace

void SetHeadlessMsgBoxAnswerer(std::function<MsgBoxAnswer(const MsgBoxRequest&)> answerer) {
  std::lock_guard lock(g_mutex);
  g_answerer = std::move(answerer);
}

MsgBoxAnswer ShowMessageBox(const Window* owner, std::string_view title, std::string_view text,
                            MsgBoxButtons buttons, MsgBoxIcon icon) {
  MsgBoxRequest request{std::string(title), std::string(text), buttons, icon};
  if (IsHeadless()) return AnswerWithoutDisplay(request);

  const std::string utf8Title = GbkToUtf8(title);
  const std::string utf8Text = GbkToUtf8(text);
  SDL_MessageBoxButtonData data[2];
  int count = 0;
  const Uint32 enter = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
  const Uint32 escape = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  switch (buttons) {
    case MsgBoxButtons::Ok:
      // The single button takes both keys, so Enter and Escape alike give Ok.
      data[count++] = {enter | escape, static_cast<int>(MsgBoxAnswer::Ok), "OK"};
      break;
    case MsgBoxButtons::OkCancel:
      data[count++] = {enter, static_cast<int>(MsgBoxAnswer::Ok), "确定"};
      data[count++] = {escape, static_cast<int>(MsgBoxAnswer::Cancel), "取消"};
      break;
    case MsgBoxButtons::YesNo:
      data[count++] = {enter, static_cast<int>(MsgBoxAnswer::Yes), "是"};
      data[count++] = {escape, static_cast<int>(MsgBoxAnswer::No), "否"};
      break;
  }
  // The button texts above are GBK literals; SDL wants UTF-8.
  std::string labels[2];
  for (int i = 0; i < count; ++i) {
    // SDL is given bare pointers, so labels has to keep the converted strings alive until
    // SDL_ShowMessageBox returns.
    labels[i] = GbkToUtf8(data[i].text);
    data[i].text = labels[i].c_str();
  }
  Uint32 flags = 0;
  if (icon == MsgBoxIcon::Info) flags = SDL_MESSAGEBOX_INFORMATION;
  if (icon == MsgBoxIcon::Warning) flags = SDL_MESSAGEBOX_WARNING;
  if (icon == MsgBoxIcon::Error) flags = SDL_MESSAGEBOX_ERROR;
  SDL_MessageBoxData box{};
  box.flags = flags;
  box.window = owner ? owner->SdlWindow() : nullptr;
  box.title = utf8Title.c_str();
  box.message = utf8Text.c_str();
  box.numbuttons = count;
  box.buttons = data;
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) return AnswerWithoutDisplay(request);
  if (pressed < 0) return SafeAnswer(buttons);  // closed without a button
  // Each button's id was set from its MsgBoxAnswer value, so the pressed id converts straight
  // back: 6 is Yes.
  return static_cast<MsgBoxAnswer>(pressed);
}

}  // namespace plat
