/*
 * Drives a GameCore through loading, unloading, messages, ticks, faults and settings, using probe
 * modules that count calls and record the messages they get. The core owns each probe it accepts,
 * while the tests keep raw pointers that are good only until the module is unloaded. Step moves
 * the manual clock and runs one tick: posted messages reach their targets' queues, enabled modules
 * update and drain those queues, and commands posted to the core itself run last. Many checks
 * depend on that order, which is why some need a second Step before an effect shows.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/event_codes.h"
#include "engine/core/game_core.h"
#include "engine/core/log.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::EngineModule;
using engine::GameCore;
using engine::ModuleMessage;

// A module that records what the core does to it.
class ProbeModule : public EngineModule {
 public:
  ProbeModule(uint32_t id, std::string name = "Probe") : id_(id), name_(std::move(name)) {}
  ~ProbeModule() override {
    // Lets a test see the moment of destruction without touching the dead module. The flag must
    // outlive the probe.
    if (destroyed) *destroyed = true;
  }
  bool Load() override {
    ++loads;
    // With loadResult set to false, the core refuses the module and destroys it.
    return loadResult;
  }
  bool Unload() override {
    ++unloads;
    return true;
  }
  bool OnTick() override {
    // Counted before the callback runs, so a tick that throws is counted as well.
    ++ticks;
    if (drain) DrainQueue();
    if (onTick) onTick(*this);
    return true;
  }
  uint32_t GetID() const override { return id_; }
  const char* GetName() const override { return name_.c_str(); }
  int32_t OnMessage(uint32_t code, uintptr_t w, uintptr_t l) override {
    // Recorded before the callback and whatever the answer is, so messages the probe does not
    // handle show up too.
    received.push_back({id_, code, w, l});
    if (onMessage) onMessage(*this, code);
    return answer;
  }
  uint32_t GetQueueLimit() const override { return limit; }

  bool loadResult = true;
  bool drain = true;
  int32_t answer = engine::kEngineOk;
  uint32_t limit = kDefaultQueueLimit;
  int loads = 0, unloads = 0, ticks = 0;
  bool* destroyed = nullptr;
  std::vector<ModuleMessage> received;
  std::function<void(ProbeModule&)> onTick;
  std::function<void(ProbeModule&, uint32_t)> onMessage;

 private:
  uint32_t id_;
  std::string name_;
};

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.ok());
    dir_ = scratch_.path();
    plat::OverrideExeDirectory(dir_.string() + "/");
    // This date is what makes the engine log's name Game20260501.log in EngineLogText.
    clock_.SetLocal(2026, 5, 1, 12, 0, 0);
  }
  void TearDown() override {
    plat::OverrideExeDirectory("");
    // Keeps a sink installed by one test from catching the boxes of the next.
    engine::SetMessageBoxSink(nullptr);
  }
  // Loads a probe and returns it (owned by the core).
  ProbeModule* Load(uint32_t id, bool enable = true, bool guarded = false,
                    const char* name = "Probe") {
    auto module = std::make_unique<ProbeModule>(id, name);
    // Taken before the move empties the unique_ptr. If loading failed, the core would already have
    // destroyed the module and this pointer would dangle.
    ProbeModule* raw = module.get();
    EXPECT_EQ(core_.LoadModule(std::move(module), enable, guarded), engine::kEngineOk);
    return raw;
  }
  // Advances the clock past every interval and ticks.
  void Step(uint64_t ms = 11) {
    // Modules tick only after more than 10 ms, so the default of 11 is the shortest step that lets
    // them run again. A smaller step still ticks the core.
    clock_.Advance(ms);
    core_.Tick();
  }
  std::string EngineLogText() { return Slurp(dir_ / "Game20260501.log"); }

  qdzvtest::TempDir scratch_{"engcore_core"};
  fs::path dir_;
  plat::ManualClock clock_{5000};
  plat::ScopedClock scope_{clock_};
  // Declared last, so it is built under the manual clock and destroyed, with the modules it owns,
  // before the clock and the scratch folder go away.
  GameCore core_;
};

TEST(ModuleQueue, GrowsBeforeItFillsAndKeepsOrder) {
  engine::ModuleQueue q;
  EXPECT_EQ(q.Capacity(), 16u);
  // One slot is kept spare: 15 messages fit in 16 slots, and the next one doubles the ring to 32.
  for (uint32_t i = 0; i < 15; ++i) q.Push({1, i, 0, 0});
  EXPECT_EQ(q.Capacity(), 16u);
  q.Push({1, 15, 0, 0});  // the 16th push grows first
  EXPECT_EQ(q.Capacity(), 32u);
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(q.Pop().code, i);
  EXPECT_EQ(q.Size(), 0u);

  // Interleaved use wraps the ring; growth keeps the order.
  for (uint32_t i = 0; i < 20; ++i) q.Push({1, i, 0, 0});
  for (uint32_t i = 0; i < 20; ++i) ASSERT_EQ(q.Pop().code, i);
  // By now 36 messages have passed through 32 slots, so these 40 start in the middle of the ring
  // and force a growth while the contents are wrapped.
  for (uint32_t i = 0; i < 40; ++i) q.Push({1, 100 + i, 0, 0});
  for (uint32_t i = 0; i < 40; ++i) ASSERT_EQ(q.Pop().code, 100 + i);
}

TEST(UpdateGate, TicksOnlyAfterMoreThanTheInterval) {
  struct Case {
    uint64_t last;  // reached by an earlier update
    uint64_t now;
    bool ticks;
  };
  const Case cases[] = {
      {100, 110, false},  // exactly the interval: not yet
      {100, 111, true},   // one millisecond more
      {100, 100, false},
      {100, 50, true},  // a reading behind the last tick counts as a long wait
  };
  for (const Case& c : cases) {
    // A fresh module for each case, so no case inherits the last tick time of another.
    ProbeModule m(1);
    m.Enable();
    // The first update ticks and leaves c.last as the time the next one is measured from. For the
    // last case, 50 - 100 in unsigned 64-bit arithmetic is 2^64 - 50, far above the interval.
    ASSERT_TRUE(m.Update(c.last));
    ASSERT_EQ(m.ticks, 1);
    // The result tells whether the module is enabled, not whether it ticked: it is true even when
    // the interval holds the tick back.
    EXPECT_TRUE(m.Update(c.now));
    EXPECT_EQ(m.ticks == 2, c.ticks) << c.last << " -> " << c.now;
  }
  ProbeModule off(2);
  EXPECT_FALSE(off.Update(1000));
  EXPECT_EQ(off.ticks, 0);
}

TEST_F(CoreTest, LoadUnloadAndTheirFailureCodes) {
  ProbeModule* first = Load(1001, true, false, "ResourceModule");
  EXPECT_EQ(first->loads, 1);
  EXPECT_EQ(first->GetCore(), &core_);
  EXPECT_EQ(first->GetLoadCount(), 1u);

  bool dupGone = false;
  auto dup = std::make_unique<ProbeModule>(1001);
  dup->destroyed = &dupGone;
  // LoadModule takes ownership even when it refuses, so the duplicate is destroyed and the module
  // loaded first keeps its place.
  EXPECT_EQ(core_.LoadModule(std::move(dup), true, false), engine::kModuleAlreadyLoaded);
  EXPECT_TRUE(dupGone);
  EXPECT_EQ(core_.FindModule(1001), first);

  bool failedGone = false;
  auto failing = std::make_unique<ProbeModule>(1003, "PaintModule");
  failing->loadResult = false;
  failing->destroyed = &failedGone;
  EXPECT_EQ(core_.LoadModule(std::move(failing), true, true), engine::kModuleLoadFailed);
  EXPECT_TRUE(failedGone);
  EXPECT_EQ(core_.FindModule(1003), nullptr);

  auto skip = std::make_unique<ProbeModule>(1004);
  // With this flag the module is registered without its Load being called.
  skip->SetFlags(EngineModule::kSkipLoad);
  ProbeModule* skipped = skip.get();
  EXPECT_EQ(core_.LoadModule(std::move(skip), false, true), engine::kEngineOk);
  EXPECT_EQ(skipped->loads, 0);
  EXPECT_FALSE(skipped->IsEnabled());
  EXPECT_TRUE(skipped->IsGuarded());

  // No module is loaded under kErrorListenerId here, so both failures end up in the log file.
  const std::string log = EngineLogText();
  EXPECT_NE(log.find("GameCore::LoadModule---->VEXLUMEN_RETURN_MODULE_CRASH\r\n"),
            std::string::npos);
  EXPECT_NE(log.find("GameCore::LoadModule---->VEXLUMEN_RETURN_MODULE_INITIAL_FAILD\r\n"),
            std::string::npos);
  EXPECT_NE(log.find("ErrorModulePaintModule\r\n"), std::string::npos);

  bool firstGone = false;
  first->destroyed = &firstGone;
  EXPECT_EQ(core_.UnloadModule(1001), engine::kEngineOk);
  EXPECT_TRUE(firstGone);
  EXPECT_EQ(core_.UnloadModule(1001), engine::kNoSuchModule);
  // The one left is 1004; neither the refused duplicate nor the failed module was ever counted.
  EXPECT_EQ(core_.ModuleCount(), 1u);
  core_.UnloadAll();
  EXPECT_EQ(core_.ModuleCount(), 0u);
}

TEST_F(CoreTest, FailuresGoToTheErrorListenerWhenOneIsLoaded) {
  ProbeModule* listener = Load(engine::kErrorListenerId);
  // This answer marks the reports as handled, which keeps them out of the log. Each report carries
  // the ID of the refused module in w.
  listener->answer = engine::kEngineOk;
  Load(1002);
  auto dup = std::make_unique<ProbeModule>(1002);
  EXPECT_EQ(core_.LoadModule(std::move(dup), true, false), engine::kModuleAlreadyLoaded);
  auto failing = std::make_unique<ProbeModule>(1005);
  failing->loadResult = false;
  EXPECT_EQ(core_.LoadModule(std::move(failing), true, false), engine::kModuleLoadFailed);
  ASSERT_EQ(listener->received.size(), 2u);
  EXPECT_EQ(listener->received[0].code, engine::kMsgModuleDuplicate);
  EXPECT_EQ(listener->received[0].w, 1002u);
  EXPECT_EQ(listener->received[1].code, engine::kMsgModuleLoadFailed);
  EXPECT_EQ(listener->received[1].w, 1005u);
  EXPECT_EQ(EngineLogText(), "");  // handled reports are not logged
}

TEST_F(CoreTest, SendAnswersOnlyForHandledMessages) {
  ProbeModule* handles = Load(1001);
  ProbeModule* ignores = Load(1002);
  ignores->answer = 0;
  // Sending calls the module at once, with no tick in between. The result is true only if the
  // module answers kEngineOk, so false can mean either unhandled or not loaded.
  EXPECT_TRUE(core_.SendModuleMessage(1001, 1038, 7, 8));
  EXPECT_FALSE(core_.SendModuleMessage(1002, 1021, 0, 0));
  EXPECT_EQ(ignores->received.size(), 1u);  // carried out all the same
  EXPECT_FALSE(core_.SendModuleMessage(1999, 1, 0, 0));
  // The core's own ID is a valid target although no module is loaded under it.
  EXPECT_TRUE(core_.SendModuleMessage(engine::kCoreId, 4242, 0, 0));
  ASSERT_EQ(handles->received.size(), 1u);
  EXPECT_EQ(handles->received[0].w, 7u);
  EXPECT_EQ(handles->received[0].l, 8u);
}

TEST_F(CoreTest, PostedMessagesArriveInOrderOnTheNextTick) {
  ProbeModule* a = Load(1001);
  ProbeModule* b = Load(1002);
  // b posts to itself while handling: that message waits for the tick after.
  b->onMessage = [](ProbeModule& self, uint32_t code) {
    // Only code 1 triggers a new post; without this test message 99 would post itself again on
    // each tick.
    if (code == 1) self.PostEvent(1002, 99, 0, 0);
  };
  // The return value is the number of messages now waiting in the core, across all targets.
  EXPECT_EQ(core_.PostEvent(1002, 1, 0, 0), 1u);
  EXPECT_EQ(core_.PostEvent(1001, 2, 0, 0), 2u);
  EXPECT_EQ(core_.PostEvent(1002, 3, 0, 0), 3u);
  Step();
  ASSERT_EQ(b->received.size(), 2u);
  EXPECT_EQ(b->received[0].code, 1u);
  EXPECT_EQ(b->received[1].code, 3u);
  ASSERT_EQ(a->received.size(), 1u);
  // The one left is message 99, posted while the tick was already handing out messages.
  EXPECT_EQ(core_.PostedCount(), 1u);
  Step();
  ASSERT_EQ(b->received.size(), 3u);
  EXPECT_EQ(b->received[2].code, 99u);
}

TEST_F(CoreTest, MessagesForTargetsNotLoadedAreDropped) {
  Load(1001);
  core_.PostEvent(engine::kErrorListenerId, engine::kMsgModuleFault, 0, 0);
  core_.PostEvent(1777, 1, 0, 0);
  core_.PostEvent(1001, 1, 0, 0);
  Step();
  // Messages without a target are thrown away, not kept for a module that may be loaded later.
  EXPECT_EQ(core_.PostedCount(), 0u);
  // A disabled module keeps collecting its messages.
  ProbeModule* off = Load(1002, false);
  core_.PostEvent(1002, 5, 0, 0);
  Step();
  // The message has left the core's list and sits in the module's own queue, which only an update
  // would drain.
  EXPECT_EQ(off->Queue().Size(), 1u);
  EXPECT_EQ(off->ticks, 0);
}

TEST_F(CoreTest, QueueLimitEmptiesAnOverfullQueueAndReportsIt) {
  ProbeModule* listener = Load(engine::kErrorListenerId);
  // The two counts stand on either side of the limit: a queue of exactly 8192 is kept, one more
  // message empties it.
  for (uint32_t count : {8192u, 8193u}) {
    SCOPED_TRACE(count);
    listener->received.clear();
    ProbeModule* m = Load(1004, false);  // disabled: its queue only collects
    for (uint32_t i = 0; i < count; ++i) core_.PostEvent(1004, 1, i, 0);
    // The first step only moves the messages into the queue; the overlong queue is noticed on the
    // second.
    Step();
    ASSERT_EQ(m->Queue().Size(), count);
    Step();
    if (count > EngineModule::kDefaultQueueLimit) {
      EXPECT_EQ(m->Queue().Size(), 0u);
      ASSERT_EQ(listener->received.size(), 1u);
      EXPECT_EQ(listener->received[0].code, engine::kMsgQueueOverflow);
      EXPECT_EQ(listener->received[0].w, 1004u);
    } else {
      EXPECT_EQ(m->Queue().Size(), count);
      EXPECT_TRUE(listener->received.empty());
    }
    // Frees the ID, since the next round loads 1004 again and would otherwise be refused as a
    // duplicate.
    core_.UnloadModule(1004);
  }
}

std::vector<std::string> g_boxes;
void CollectBox(const std::string& text, const std::string&) {
  // Boxes are collected rather than overwritten, so the test can tell one report from several.
  g_boxes.push_back(text);
}

TEST_F(CoreTest, GuardedFaultSwitchesTheModuleOffAndReportsOnce) {
  engine::SetMessageBoxSink(CollectBox);
  g_boxes.clear();
  ProbeModule* before = Load(1001);
  ProbeModule* faulty = Load(1003, true, true, "PaintModule");
  ProbeModule* after = Load(1005);
  faulty->onTick = [](ProbeModule&) { throw std::runtime_error("bad frame"); };
  // The fault in the first step switches the module off, so the other two steps pass it by while
  // its neighbours tick three times.
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(faulty->ticks, 1);
  EXPECT_FALSE(faulty->IsEnabled());
  EXPECT_EQ(core_.FindModule(1003), faulty);  // still loaded, in its place
  EXPECT_EQ(before->ticks, 3);
  EXPECT_EQ(after->ticks, 3);  // the tick went on with the next module
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "模块:<PaintModule>因故障关闭!");
  const std::string log = EngineLogText();
  EXPECT_NE(log.find("模块:<PaintModule>因故障关闭!\r\n"), std::string::npos);

  // Enabling it again by a core command lets it run (and fail) again.
  core_.PostEvent(engine::kCoreId, engine::kMsgEnableModule, 1003, 0);
  // The command runs after the modules' updates of this step, so the module ticks and throws again
  // only in the second step.
  Step();
  Step();
  EXPECT_EQ(faulty->ticks, 2);
  EXPECT_EQ(g_boxes.size(), 2u);
}

TEST_F(CoreTest, UnguardedModuleExceptionLeavesTheCoreUsable) {
  ProbeModule* m = Load(1002);
  m->onTick = [](ProbeModule&) { throw std::runtime_error("boom"); };
  clock_.Advance(11);
  EXPECT_THROW(core_.Tick(), std::runtime_error);
  // Assigning nullptr empties the std::function, which OnTick checks before calling it.
  m->onTick = nullptr;
  Step();  // the lock was left and the tick runs again
  // One tick that threw plus one that went through. The unguarded module was not switched off by
  // its exception.
  EXPECT_EQ(m->ticks, 2);
}

TEST_F(CoreTest, CoreCommandsRunAtTheEndOfTheTick) {
  ProbeModule* a = Load(1001);
  core_.PostEvent(engine::kCoreId, engine::kMsgDisableModule, 1001, 0);
  Step();
  EXPECT_EQ(a->ticks, 1);  // disabled after its update of this tick
  Step();
  EXPECT_EQ(a->ticks, 1);

  // A module handed over by a load command starts disabled and guarded.
  auto posted = std::make_unique<ProbeModule>(1004);
  // Kept because release() below gives up the pointer: the module travels as a plain integer in
  // the message, and the core becomes its owner when the command runs.
  ProbeModule* raw = posted.get();
  core_.PostEvent(engine::kCoreId, engine::kMsgLoadModule,
                  reinterpret_cast<uintptr_t>(posted.release()), 0);
  Step();
  ASSERT_EQ(core_.FindModule(1004), raw);
  EXPECT_FALSE(raw->IsEnabled());
  EXPECT_TRUE(raw->IsGuarded());
  Step();
  EXPECT_EQ(raw->ticks, 0);
  core_.PostEvent(engine::kCoreId, engine::kMsgEnableModule, 1004, 0);
  // The first step enables the module at its end; only the second lets it tick, hence the count of
  // 1.
  Step();
  Step();
  EXPECT_EQ(raw->ticks, 1);

  core_.PostEvent(engine::kCoreId, engine::kMsgUnloadModule, 1004, 0);
  core_.PostEvent(engine::kCoreId, engine::kMsgUnloadModule, 1999, 0);  // ignored
  core_.PostEvent(engine::kCoreId, 777, 0, 0);                          // ignored
  Step();
  EXPECT_EQ(core_.FindModule(1004), nullptr);
}

TEST_F(CoreTest, AModuleMayUnloadItselfOrAnotherDuringTheTick) {
  ProbeModule* a = Load(1001);
  ProbeModule* b = Load(1002);
  ProbeModule* c = Load(1003);
  bool aGone = false, bGone = false;
  a->destroyed = &aGone;
  b->destroyed = &bGone;
  // Both removals hit positions at or before the running module. A loop that erased entries on the
  // spot would shift 1003 forward and could skip it.
  b->onTick = [this](ProbeModule&) {
    core_.UnloadModule(1001);  // an earlier module
    core_.UnloadModule(1002);  // itself: destroyed only once the tick ends
  };
  Step();
  EXPECT_TRUE(aGone);
  EXPECT_TRUE(bGone);
  EXPECT_EQ(c->ticks, 1);  // the module behind them still ran
  EXPECT_EQ(core_.ModuleCount(), 1u);
}

TEST_F(CoreTest, TheTickLockIsReentrant) {
  ProbeModule* m = Load(1001);
  m->onTick = [this](ProbeModule&) {
    // This is the third level on one thread, inside the test's own lock and the one Tick takes. A
    // lock that cannot be taken twice would hang here.
    core_.Lock();  // code that takes the lock again from inside a tick
    core_.Unlock();
  };
  core_.Lock();
  Step();
  core_.Unlock();
  EXPECT_EQ(m->ticks, 1);
}

TEST_F(CoreTest, DefaultsAndSettings) {
  // A key with no value reads as -1. Key 18 gives -1 after Init as well, so the number alone does
  // not tell the two apart.
  EXPECT_EQ(core_.GetInt(5), -1);
  core_.Init(77);
  EXPECT_EQ(core_.GetWindowId(), 77u);
  const struct {
    int32_t key;
    int32_t value;
  } ints[] = {{3, 22},       {5, 14},        {6, 12}, {7, 40},
              {9, 0x008000}, {11, 0xFF0080}, {16, 0}, {17, engine::kEventNotice},
              {18, -1}};
  for (const auto& c : ints) EXPECT_EQ(core_.GetInt(c.key), c.value) << c.key;
  EXPECT_STREQ(core_.GetString(22), "ScrollBar_VertBack");
  EXPECT_STREQ(core_.GetString(31), "ScrollBar_HorzRightBtn");
  // A string key without a value gives null, not an empty string.
  EXPECT_EQ(core_.GetString(32), nullptr);
  core_.SetString(40, "x");
  EXPECT_STREQ(core_.GetString(40), "x");

  const std::string run = Slurp(dir_ / "GameRun.log");
  // Position 0 means the file begins with this line, so Init opens a new run log before writing
  // the version lines.
  EXPECT_EQ(run.find("2026/05/01     12:00:00     GameCore Start\r\n"), 0u);
  EXPECT_NE(run.find("     VexlumenVesion:1.000000\r\n"), std::string::npos);
  EXPECT_NE(run.find("     VexlumenLastBulid:<"), std::string::npos);
}

TEST_F(CoreTest, ClockCountsFromTheCoreStart) {
  const uint64_t t0 = core_.Now();
  EXPECT_EQ(t0, 0u);
  clock_.Advance(1234);
  EXPECT_EQ(core_.Now(), 1234u);
  core_.Clock()->Start(500);
  // Start sets the reading itself: the count goes on from 500 and the 1234 ms before it are
  // forgotten.
  EXPECT_EQ(core_.Now(), 500u);
  // Far beyond the 32-bit range the gate still works on the 64-bit value.
  ProbeModule* m = Load(1001);
  // The module ticks at 511, then at 511 + 2^32 + 11. The final 5 ms are below the interval, so
  // the count stays at 2.
  Step();
  clock_.Advance(0x100000000ull);
  Step();
  EXPECT_EQ(m->ticks, 2);
  Step(5);
  EXPECT_EQ(m->ticks, 2);
}

}  // namespace
