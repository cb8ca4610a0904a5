// One JSON string literal for the journals of the server and the hall: both write GBK texts,
// which are not UTF-8, so every byte from 0x7F up is escaped and a line stays plain ASCII.
#pragma once

#include <string>
#include <string_view>

namespace nbx {

// The bytes as a quoted JSON string: quote and backslash escaped, line feed, carriage return and
// tab in their short forms, every other control byte and every byte from 0x7F up as \u00XX.
std::string JsonQuote(std::string_view bytes);

}  // namespace nbx
