// The protection password's answer, the one rule shared by the client's key pad and the local
// server: the password never travels, only this number folded from its digits and the
// server's challenge.
#pragma once

#include <cstdint>
#include <string_view>

namespace nbx {

// The password's digits split from the left into groups of four (the last group holds what
// remains), each read as a decimal number, summed with challenge / 10000 and challenge % 10000
// (both truncated toward zero), in 32-bit arithmetic that wraps.
int32_t KeyPadAnswer(std::string_view digits, int32_t challenge);

}  // namespace nbx
