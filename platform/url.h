// Opening a web address in the user's browser: only http and https addresses, handed as one
// argument to xdg-open through posix_spawn (never a shell).
#pragma once

#include <string_view>

namespace plat {

// Whether the text is an http or https address that may be opened: the scheme (any letter
// case) followed by "://", a host, and no blank, control byte or quote anywhere.
bool IsOpenableUrl(std::string_view url);

// Opens the address in the browser; false when it is not openable or xdg-open cannot start.
// The address is GBK; it is converted to UTF-8 for the browser.
bool OpenUrl(std::string_view url);

}  // namespace plat
