// Thread messages that skip their thread: a thread whose handler only forwards a code to one
// window can have the loop hand that code to the window directly.
#pragma once

#include <cstdint>

#include "platform/loop.h"

namespace plat {

// From now on, thread messages with `code` posted to the calling thread go straight to
// `window`'s queue, as if this thread's handler forwarded each one to it with Post, but
// without a turn of this thread in between; those of that code already waiting here move
// there first, in their order. While the window does not exist they come here as before.
// Window 0 ends the redirection.
void RedirectThreadMessages(uint32_t code, WindowId window);

}  // namespace plat
