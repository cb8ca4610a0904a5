/*
 * Passes text between GBK callers and SDL's UTF-8 clipboard; without a working EnsureVideo,
 * setting fails and reading finds no text.
 */
#include "platform/clipboard.h"

#include <SDL.h>

#include "platform/input.h"
#include "platform/text.h"
#include "platform/window.h"

namespace plat {

bool SetClipboardText(std::string_view gbk) {
  if (!EnsureVideo()) return false;
  const size_t zero = gbk.find('\0');
  if (zero != std::string_view::npos) gbk = gbk.substr(0, zero);
  return SDL_SetClipboardText(GbkToUtf8(gbk).c_str()) == 0;
}

std::string GetClipboardText() {
  if (!EnsureVideo() || !SDL_HasClipboardText()) return {};
  char* utf8 = SDL_GetClipboardText();
  if (!utf8) return {};
  std::string gbk = DesktopTextToGbk(utf8, '?');
  // SDL allocated the buffer, so SDL_free must release it, after the conversion has copied the
  // text.
  SDL_free(utf8);
  return gbk;
}

bool ClipboardHasText() {
  return EnsureVideo() && SDL_HasClipboardText();
}

}  // namespace plat
