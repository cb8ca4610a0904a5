// The desktop clipboard holding text, seen as GBK. Characters of the clipboard's text that GBK
// cannot hold read as '?'.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// Replaces the clipboard's content with the text (the text ends at its first zero byte, if any).
bool SetClipboardText(std::string_view gbk);
// The clipboard's text; empty when it holds none.
std::string GetClipboardText();
bool ClipboardHasText();

}  // namespace plat
