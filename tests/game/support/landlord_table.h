// The whole client on the landlord frame for the landlord view's tests: the harness options of
// a table with two other players, the client started with its view at hand, the view's commands,
// the requests it sent, and the words of little-endian bodies.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/rect.h"
#include "engine/objects/control_base.h"
#include "framework/game_app.h"
#include "game/landlord/landlord_frame.h"
#include "game/landlord/landlord_game_info.h"
#include "game/landlord/landlord_view.h"
#include "table/card_types.h"
#include "table/landlord_game_data.h"
#include "tests/game/support/game_harness.h"

namespace gametest {

// Own chair 0 at a table with "Lefty" (chair 1) and "Righty" (chair 2), on the landlord frame.
inline HarnessOptions LandlordOptions(int width = 1280) {
  HarnessOptions o;
  o.width = width;
  o.others = {{2002, 1, "Lefty"}, {2003, 2, "Righty"}};
  o.frameFactory = [] { return std::unique_ptr<engine::Entity>(new CLandlordFrame()); };
  return o;
}

// A body of little-endian 32-bit words.
inline std::vector<uint8_t> Words(std::initializer_list<int32_t> words) {
  std::vector<uint8_t> out;
  for (int32_t w : words) {
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * b)));
  }
  return out;
}

// Word `index` of a body; -1 past its end.
inline int32_t WordOf(const std::vector<uint8_t>& body, size_t index) {
  if (body.size() < index * 4 + 4) return -1;
  int32_t v = 0;
  std::memcpy(&v, body.data() + index * 4, 4);
  return v;
}

// The client started on the landlord frame, with its view.
class LandlordTable {
 public:
  explicit LandlordTable(HarnessOptions o = LandlordOptions()) : h(std::move(o)) {}
  virtual ~LandlordTable() = default;

  bool Start() {
    if (!h.Start()) return false;
    view = dynamic_cast<CLandlordView*>(h.View());
    return view != nullptr;
  }
  // What the frame window does on its first size change: the frame lays out the view over
  // (0, 0, width, height).
  bool LayOut(int width = 1280, int height = 800) {
    auto* frame = dynamic_cast<engine::LayoutObject*>(h.Root());
    if (frame == nullptr) return false;
    const engine::Rect whole{0, 0, width, height};
    frame->SetLayoutRect(&whole);
    return true;
  }
  // A command to the view, as its buttons and timed events send them.
  int Command(uint32_t code, uintptr_t w = 0, uintptr_t l = 0) {
    engine::EngineEvent ev{view->GetId(), code, w, l};
    return view->HandleEvent(&ev);
  }
  // How many requests of an id the client sent, and the last of them.
  size_t Sent(uint32_t id) const {
    size_t n = 0;
    for (const SentRequest& r : Harness().Transport().sent) n += r.id == id ? 1 : 0;
    return n;
  }
  const SentRequest* LastSent(uint32_t id) const {
    const auto& sent = Harness().Transport().sent;
    for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
      if (it->id == id) return &*it;
    }
    return nullptr;
  }
  // The ids of the requests sent from the `from`-th on, and how many were sent in all.
  std::vector<uint32_t> SentSince(size_t from) const {
    std::vector<uint32_t> ids;
    const auto& sent = Harness().Transport().sent;
    for (size_t i = from; i < sent.size(); ++i) ids.push_back(sent[i].id);
    return ids;
  }
  size_t SentCount() const { return Harness().Transport().sent.size(); }
  CLandlordGameInfo* Info() { return h.App().GetGameInfo(); }
  engine::Rect ViewRect() const {
    engine::Rect r{};
    view->GetLayoutRect(&r);
    return r;
  }

  // ---- The card play.
  // The standing play of a chair (-1: a lead), as the thrown-cards handler leaves it.
  void SetLast(int chair, const CardTypeRecord& play) {
    TableState* ts = view->GetTableState();
    ts->lastChair = chair;
    ts->lastPlay = play;
  }
  // Sounds started whose path holds `part`.
  size_t Played(const std::string& part) { return h.Music()->CountPlayed(part); }

  GameHarness h;
  CLandlordView* view = nullptr;

 private:
  // The harness's readers are not const; reading what was sent changes nothing.
  GameHarness& Harness() const { return const_cast<GameHarness&>(h); }
};

}  // namespace gametest
