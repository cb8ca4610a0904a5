/*
 * Folds a digit string and a challenge into one number: "123456" with 70005 gives 1234 + 56 + 7 +
 * 5 = 1302.
 */
#include "net/key_pad.h"

#include <algorithm>

namespace nbx {

int32_t KeyPadAnswer(std::string_view digits, int32_t challenge) {
  uint32_t sum = 0;  // unsigned, so that the 32-bit wrap stays defined
  for (size_t i = 0; i < digits.size(); i += 4) {
    uint32_t group = 0;
    for (size_t k = i; k < std::min(digits.size(), i + 4); ++k)
      group = group * 10 + static_cast<uint32_t>(digits[k] - '0');
    sum += group;
  }
  // A negative challenge subtracts: -10001 adds -1 twice.
  sum += static_cast<uint32_t>(challenge / 10000) + static_cast<uint32_t>(challenge % 10000);
  return static_cast<int32_t>(sum);
}

}  // namespace nbx
