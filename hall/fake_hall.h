// A hall for the client's tests: a hall window on a test's own link folder that records every
// post and copy-data it receives and sends whatever a test asks, well-formed or not.
#pragma once

#include <string>

#include "hall/hall_service.h"

namespace hall {

class FakeHall : public HallService {
 public:
  // A hall with the given configuration (seats and users for the records it builds). It answers
  // nothing by itself until told: start-up data, sign requests and player details are the
  // test's to send.
  FakeHall(const std::string& linkDir, HallConfig config = {});

  // Builds, pads and enciphers kStartupData for a window.
  plat::link::SendResult SendStartup(uint32_t window, const nbx::hall::HallStartupData& data);
  // Any copy-data, enciphered or plain, of any length (malformed-input tests).
  plat::link::SendResult SendCopyData(uint32_t window, uint32_t kind, std::vector<uint8_t> bytes,
                                      bool encipher);
  // Answers sign requests with `text` after delayMs.
  void AnswerSignRequests(const std::string& text, int delayMs) { SetSignAnswer(text, delayMs); }
  void NeverAnswerSignRequests() { SetSignAnswer(std::nullopt, 0); }
};

}  // namespace hall
