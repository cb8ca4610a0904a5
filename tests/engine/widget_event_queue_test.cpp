// EventQueue: one event in flight at a time, first-in first-out, payload copies owned by the
// receiver once delivered, and receivers that vanish before their event arrives.
#include <string>
#include <vector>

#include "engine/objects/event_queue.h"
#include "objects_fixture.h"

namespace {

using namespace objtest;

// Takes what the queue hands it: the payload text is kept and the block freed. With
// `takeNext` it asks the queue for the next event first, as the panels do.
class Receiver : public Entity {
 public:
  int HandleEvent(const EngineEvent* ev) override {
    if (ev->code < 500) {
      if (takeNext && queue) queue->PostNext();
      codes.push_back(ev->code);
      lengths.push_back(static_cast<uint32_t>(ev->lparam));
      nullPayload.push_back(ev->wparam == 0);
      if (ev->wparam)
        texts.emplace_back(reinterpret_cast<const char*>(ev->wparam), ev->lparam);
      else
        texts.emplace_back();
      EventQueue::FreePayload(ev->wparam);
      return 1;
    }
    return Entity::HandleEvent(ev);
  }
  EventQueue* queue = nullptr;
  bool takeNext = false;
  std::vector<uint32_t> codes;
  std::vector<uint32_t> lengths;
  std::vector<bool> nullPayload;
  std::vector<std::string> texts;
};

class EventQueueTest : public Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    queue_ = objects_->Add(std::make_unique<EventQueue>());
    rx_ = objects_->Add(std::make_unique<Receiver>());
    rx_->queue = queue_;
  }
  int32_t Push(uint32_t code, const std::string& text) {
    return queue_->Push(rx_->GetId(), code, text.data(), static_cast<uint32_t>(text.size()));
  }
  EventQueue* queue_ = nullptr;
  Receiver* rx_ = nullptr;
};

TEST_F(EventQueueTest, HandsOutOneEventPerPostNextInPushOrder) {
  EXPECT_EQ(Push(1, "one"), 1);
  EXPECT_EQ(Push(2, "two"), 1);
  EXPECT_EQ(Push(3, "three"), 1);
  EXPECT_TRUE(rx_->codes.empty());  // posted, not sent: it arrives on the next tick
  Step();
  ASSERT_EQ(rx_->codes, (std::vector<uint32_t>{1}));
  Step();
  EXPECT_EQ(rx_->codes.size(), 1u);  // the others wait for PostNext
  EXPECT_EQ(queue_->WaitingCount(), 2u);

  EXPECT_EQ(queue_->PostNext(), 1);
  Step();
  EXPECT_EQ(queue_->PostNext(), 1);
  Step();
  EXPECT_EQ(rx_->codes, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(rx_->texts, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(rx_->lengths, (std::vector<uint32_t>{3, 3, 5}));

  EXPECT_EQ(queue_->PostNext(), 0);
  EXPECT_FALSE(queue_->IsBusy());
  // Idle again: the next push goes out at once.
  Push(4, "four");
  Step();
  EXPECT_EQ(rx_->codes.back(), 4u);
}

TEST_F(EventQueueTest, ReceiverTakingTheNextEventDrainsOnePerTick) {
  rx_->takeNext = true;
  for (uint32_t c = 1; c <= 4; ++c) Push(c, std::string(c, 'x'));
  for (int i = 0; i < 4; ++i) {
    Step();
    EXPECT_EQ(rx_->codes.size(), static_cast<size_t>(i + 1));
  }
  EXPECT_EQ(rx_->codes, (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_FALSE(queue_->IsBusy());
}

TEST_F(EventQueueTest, EmptyPayloadIsNullWithLengthZero) {
  queue_->Push(rx_->GetId(), 9, "ignored", 0);
  queue_->PostNext();  // nothing waits: stays idle
  queue_->Push(rx_->GetId(), 10, nullptr, 5);
  Step();
  queue_->PostNext();
  Step();
  ASSERT_EQ(rx_->codes, (std::vector<uint32_t>{9, 10}));
  EXPECT_EQ(rx_->nullPayload, (std::vector<bool>{true, true}));
  EXPECT_EQ(rx_->lengths, (std::vector<uint32_t>{0, 0}));
}

TEST_F(EventQueueTest, IdleQueueAndSetBusy) {
  EXPECT_EQ(queue_->PostNext(), 0);
  EXPECT_FALSE(queue_->IsBusy());

  queue_->SetBusy();
  Push(1, "held");
  Step();
  EXPECT_TRUE(rx_->codes.empty());
  EXPECT_EQ(queue_->WaitingCount(), 1u);
  EXPECT_EQ(queue_->PostNext(), 1);
  Step();
  EXPECT_EQ(rx_->texts, (std::vector<std::string>{"held"}));
}

TEST_F(EventQueueTest, PayloadIsACopy) {
  std::string text = "copied";
  queue_->Push(rx_->GetId(), 1, text.data(), static_cast<uint32_t>(text.size()));
  text.assign("XXXXXX");
  Step();
  EXPECT_EQ(rx_->texts, (std::vector<std::string>{"copied"}));
}

// Leak and double-free checks come from the sanitizer build: waiting payloads and the one
// still in flight are freed by the queue; the delivered one was freed by the receiver.
TEST_F(EventQueueTest, DestroyingTheQueueFreesWhatItStillOwns) {
  Push(1, "delivered");
  Step();
  Push(2, "in flight");
  queue_->PostNext();  // posts "in flight"; the queue dies before it arrives
  Push(3, "waiting");
  Push(4, "waiting too");
  objects_->RemoveObject(queue_->GetId());
  Step();
  EXPECT_EQ(rx_->texts, (std::vector<std::string>{"delivered"}));
}

TEST_F(EventQueueTest, ReceiverGoneBeforeDeliveryDoesNotStallTheQueue) {
  Receiver* gone = objects_->Add(std::make_unique<Receiver>());
  const uint32_t goneId = gone->GetId();
  queue_->Push(goneId, 1, "lost", 4);
  queue_->Push(9999, 2, "nobody", 6);  // never existed
  Push(3, "arrives");
  objects_->RemoveObject(goneId);
  for (int i = 0; i < 5 && rx_->codes.empty(); ++i) Step();
  EXPECT_EQ(rx_->texts, (std::vector<std::string>{"arrives"}));
  EXPECT_TRUE(queue_->IsBusy());  // waiting for the live receiver's PostNext
}

}  // namespace
