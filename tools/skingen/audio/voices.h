// The spoken lines, through the speech synthesiser's Mandarin voice read from tone-numbered
// pinyin (its character reading is not reliable), in a male and a female variant.
#pragma once

#include <string>
#include <vector>

namespace skin {

class Voices {
 public:
  Voices() = default;
  ~Voices();
  Voices(const Voices&) = delete;
  Voices& operator=(const Voices&) = delete;

  // False with a message when the synthesiser or its voice cannot be started.
  bool Start(std::string* error);
  // Speaks one line; the result is trimmed of silence (20 ms margins) and finished. The samples
  // depend on the line and on the lines spoken before it (the synthesiser carries state from one
  // into the next), not on what else in the process drew on rand(), provided no other thread
  // calls it while the line is spoken.
  bool Speak(const std::string& pinyin, bool female, std::vector<double>* out, std::string* error);

 private:
  bool started_ = false;
  int current_ = -1;  // 0 male, 1 female
};

}  // namespace skin
