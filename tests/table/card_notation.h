// Card notation for the table tests: a space-separated list of tokens, each a face
// (2-9, T, J, Q, K, A) followed by a suit letter c, d, h or s (suit 0-3; c when left out),
// or "sj" / "bj" for the small and big joker, or "-" for an empty place (-1).
#pragma once

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace cardtest {

inline int Card(const std::string& token) {
  if (token == "-") return -1;
  if (token == "sj") return 52;
  if (token == "bj") return 53;
  static const std::string faces = "23456789TJQKA";
  static const std::string suits = "cdhs";
  const auto face = faces.find(token.at(0));
  if (face == std::string::npos) throw std::invalid_argument("bad face in " + token);
  size_t suit = 0;
  if (token.size() > 1) {
    suit = suits.find(token[1]);
    if (suit == std::string::npos || token.size() > 2)
      throw std::invalid_argument("bad suit in " + token);
  }
  return static_cast<int>(suit * 13 + face);
}

inline std::vector<int> Cards(const std::string& text) {
  std::istringstream in(text);
  std::vector<int> out;
  for (std::string t; in >> t;) out.push_back(Card(t));
  return out;
}

// The cards padded with -1 to 64 entries, as the rules' callers pass them.
inline std::vector<int> Padded(const std::string& text) {
  std::vector<int> out = Cards(text);
  out.resize(64, -1);
  return out;
}

}  // namespace cardtest
