/*
 * Wraps the hall service so that a test decides what is sent and when. The constructor switches
 * the automatic answers off, and both send methods pass their data straight to SendNow.
 */
#include "hall/fake_hall.h"

namespace hall {

namespace {
HallOptions QuietOptions(const std::string& linkDir) {
  HallOptions o;
  o.linkDir = linkDir;
  o.answerStartup = false;
  o.answerSign = false;
  o.answerDetail = false;
  return o;
}
}  // namespace

FakeHall::FakeHall(const std::string& linkDir, HallConfig config)
    : HallService(std::move(config), QuietOptions(linkDir)) {}

plat::link::SendResult FakeHall::SendStartup(uint32_t window,
                                             const nbx::hall::HallStartupData& data) {
  return SendNow(window, nbx::hall::kStartupData, data.Encode(), true);
}

plat::link::SendResult FakeHall::SendCopyData(uint32_t window, uint32_t kind,
                                              std::vector<uint8_t> bytes, bool encipher) {
  // Kind and length go on unchecked, which malformed-input tests rely on.
  return SendNow(window, kind, std::move(bytes), encipher);
}

}  // namespace hall
