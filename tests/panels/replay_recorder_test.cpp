// The recorder: what a recording holds, saving with and without the write flag, starting over,
// the snapshot that a load puts back into the application, and where the files go.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/replay_records.h"
#include "panels/replay_panel.h"
#include "platform/fs.h"
#include "tests/panels/replay_fixture.h"

namespace {

using namespace replaytest;
namespace fs = std::filesystem;

TEST_F(ReplayTest, RecordingTimesComeFromTheClockAndSavingEndsTheRecording) {
  CReplayV1 panel;
  EXPECT_EQ(panel.IsRecording(), 0);
  panel.StartRecord();
  EXPECT_EQ(panel.IsRecording(), 1);
  panel.WriteGameBlock();
  // The sum is 900 bytes, with 192 for each of the three players. Player indexes therefore run
  // from 0 to 2, and 3 gives null.
  EXPECT_EQ(panel.GetFirstRecordOffset(), 108u + 216 + 3 * 192);
  ASSERT_NE(panel.GetPlayerRecord(2), nullptr);
  EXPECT_EQ(panel.GetPlayerRecord(3), nullptr);
  clock_.Advance(250);
  panel.AddRecord(221170, "ab", 2);
  EXPECT_EQ(panel.GetRecordCount(), 1u);
  // Record times count from StartRecord, so the 250 ms advanced since then are the whole value.
  EXPECT_EQ(panel.GetLastRecordTime(), 250u);
  // Saving also ends the recording and empties the buffer, whether or not a file is written. The
  // same panel can then record again, as Record does below.
  const std::string path = panel.SaveReplay(0);
  EXPECT_EQ(panel.IsRecording(), 0);
  EXPECT_EQ(panel.GetData().GetLength(), 0);
  // Without the write flag the path is named but no file is written.
  EXPECT_FALSE(path.empty());
  EXPECT_FALSE(plat::PathExists(path));
  // With it, the file is there.
  const std::string file = Record(panel, Hand());
  EXPECT_TRUE(plat::PathExists(path_));
  EXPECT_FALSE(file.empty());
}

TEST_F(ReplayTest, ASecondStartRecordStartsOver) {
  CReplayV1 panel;
  panel.StartRecord();
  panel.WriteGameBlock();
  panel.AddRecord(211040, "old", 3);
  clock_.Advance(1000);
  // The first recording is never saved. Were it continued, the reader would find two records and a
  // last time of at least 1000 instead of one record at 0.
  const std::string file = Record(panel, {{0, 229500, "new"}});
  RecordingDispatcher sink;
  CReplayV1 reader;
  reader.SetDispatcher(&sink);
  ASSERT_EQ(Load(reader, file), 1);
  EXPECT_EQ(reader.GetRecordCount(), 1u);
  EXPECT_EQ(reader.GetLastRecordTime(), 0u);
  reader.StepReplay();
  ASSERT_EQ(sink.records.size(), 1u);
  EXPECT_EQ(sink.records[0].data, "new");
}

TEST_F(ReplayTest, RecordsAddedBeforeAHeaderAreIgnored) {
  CReplayV1 panel;
  panel.AddRecord(211040, "x", 1);
  // Twelve bytes are long enough for a record head, so what makes both calls do nothing is that
  // WriteGameBlock has not run yet.
  panel.AddKeyRecord("123456789012", 12);
  EXPECT_EQ(panel.GetData().GetLength(), 0);
  panel.StartRecord();
  panel.WriteGameBlock();
  const int32_t length = panel.GetData().GetLength();
  // A key record whose head names more data than it carries is refused.
  uint8_t bad[14];
  // The head takes 12 of the 14 bytes, leaving 2 of data where it claims 5. Both the buffer length
  // and the stored key must stay as they were.
  replay::ReplayRecord{0, 229500, 5}.WriteTo(bad);
  panel.AddKeyRecord(bad, sizeof bad);
  EXPECT_EQ(panel.GetData().GetLength(), length);
  EXPECT_EQ(panel.GetKeyRecord(), nullptr);
}

TEST_F(ReplayTest, LoadingPutsTheTableSnapshotBack) {
  CReplayV1 panel;
  std::array<nbx::hall::UserRecord, 3> chairs;
  // The chairs are copied before the live records are blanked, so the comparison after the load is
  // against the recorded state.
  for (int c = 0; c < 3; ++c) chairs[c] = app_.ChairRecord(c);
  const std::string file = Record(panel, Hand());
  // Another table in the meantime.
  for (int c = 0; c < 3; ++c) app_.ChairRecord(c) = nbx::hall::UserRecord();
  app_.Room().SetRoomId(99);
  app_.Room().SetOptions(0);
  app_.Room().SetConfigs(0);
  app_.SetTableNo(1);
  app_.Table().SetPlayerCount(0);
  RecordingDispatcher sink;
  CReplayV1 reader;
  reader.SetDispatcher(&sink);
  ASSERT_EQ(Load(reader, file), 1);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(app_.ChairRecord(c), chairs[c]) << "chair " << c;
  EXPECT_EQ(app_.GetRoomId(), 5);
  EXPECT_EQ(app_.GetRoomOptions(), 0x4u);
  EXPECT_EQ(app_.GetRoomConfigs(), 0x1008u);
  EXPECT_EQ(app_.GetTableNo(), 12);
  EXPECT_EQ(app_.GetPlayerCount(), 3);
  // Load alone resets the view once, while opening through the player does it twice. The false
  // marks the table format; a match replay gives true.
  EXPECT_EQ(sink.resets, std::vector<bool>{false});
}

TEST_F(ReplayTest, ConvertUserRecord148KeepsFieldsTheRecordDoesNotCarry) {
  nbx::hall::UserRecord source = app_.ChairRecord(1);
  source.SetStatus(0x11);
  source.SetWord2(2);
  source.SetSex(1);
  source.SetAvatar(42);
  const ReplayPlayerRecordV1 p = MakeReplayPlayerRecordV1(source);
  nbx::hall::UserRecord target;
  // These three fields are not in the replay record, so they get values of their own that the
  // conversion must leave alone. Copying the source's values in afterwards lets one comparison
  // cover every other field.
  target.SetTable(33);
  target.SetLookOn(1);
  target.SetMinutes(9);
  app_.ConvertUserRecord148(target, p);
  EXPECT_EQ(target.Table(), 33);
  EXPECT_EQ(target.LookOn(), 1);
  EXPECT_EQ(target.Minutes(), 9);
  target.SetTable(source.Table());
  target.SetLookOn(source.LookOn());
  target.SetMinutes(source.Minutes());
  EXPECT_EQ(target, source);
}

TEST_F(ReplayTest, TextsFromAFileStayInsideTheirFields) {
  // A player record whose texts have no terminator.
  ReplayPlayerRecordV1 p;
  // All 72 bytes from 28 to 99 are filled, so no text ends by itself. Each one must be cut at its
  // own field, leaving room for a terminator: 31, 15 and 15 characters.
  for (size_t i = 28; i < 100; ++i) p.SetData(i, 'n');
  nbx::hall::UserRecord target;
  app_.ConvertUserRecord148(target, p);
  EXPECT_EQ(target.Name(), std::string(31, 'n'));
  EXPECT_EQ(target.Remark(), std::string(15, 'n'));
  EXPECT_EQ(target.LevelName(), std::string(15, 'n'));
}

TEST_F(ReplayTest, MatchLoadingPutsTheHeadAndStartupPlayersBack) {
  app_.SetMatchClient(1);
  nbx::hall::TableHead& head = app_.Head();
  head.SetRoomId(9);
  head.SetWord1(44);
  head.SetTableNumber(6);
  head.SetPlayerCount(3);
  // Each word holds its own number, so a value restored to the wrong place shows up in the
  // comparison.
  for (uint32_t w = 29; w <= 34; ++w) head.SetI32(4 * w, static_cast<int32_t>(w));
  head.SetText(144, 16, "第一轮");
  head.SetText(160, 84, "决赛桌");
  app_.ApplyTableHead();
  for (int c = 0; c < 3; ++c) {
    nbx::hall::StartupPlayerRecord& s = app_.StartupPlayer(c);
    s.SetUserId(1000 + c);
    s.SetName(c == 1 ? "乙" : "某");
    s.SetRemark("备注");
    for (const replay::StartupWordMap& m : replay::kStartupWords) {
      // The value combines position and player: position 20 gives 200, 201 and 202 for the three
      // players. A mix-up of fields or of players cannot go unnoticed.
      if (m.startupPos >= 20) s.SetI32(m.startupPos, static_cast<int32_t>(m.startupPos * 10 + c));
    }
    s.SetI32(240, 7);  // a field the replay does not carry
  }
  const nbx::hall::TableHead savedHead = head;
  const std::array<nbx::hall::StartupPlayerRecord, 3> saved = {app_.StartupPlayer(0), app_.StartupPlayer(1),
                                                               app_.StartupPlayer(2)};
  CReplayV2 panel;
  const std::string file = Record(panel, Hand());
  head = nbx::hall::TableHead();
  head.SetI32(20, 5);  // kept: the replay does not carry it
  app_.ApplyTableHead();
  for (int c = 0; c < 3; ++c) {
    app_.StartupPlayer(c) = nbx::hall::StartupPlayerRecord();
    // The recording was made with 7 here. Finding 8 after the load shows that the field was kept
    // and not overwritten.
    app_.StartupPlayer(c).SetI32(240, 8);
  }
  RecordingDispatcher sink;
  CReplayV2 reader;
  reader.SetDispatcher(&sink);
  ASSERT_EQ(Load(reader, file), 1);
  nbx::hall::TableHead expectedHead = savedHead;
  expectedHead.SetI32(20, 5);
  EXPECT_EQ(app_.Head(), expectedHead);
  EXPECT_EQ(app_.GetStartupField1(), 44);
  EXPECT_EQ(app_.GetTableNo(), 6);
  for (int c = 0; c < 3; ++c) {
    nbx::hall::StartupPlayerRecord expected = saved[c];
    expected.SetI32(240, 8);
    EXPECT_EQ(app_.StartupPlayer(c), expected) << "player " << c;
    // The chair records are filled as well, from the startup players and the table number in the
    // head, so code that reads chairs works in a match replay too.
    EXPECT_EQ(app_.ChairRecord(c).UserId(), 1000 + c);
    EXPECT_EQ(app_.ChairRecord(c).Chair(), c);
    EXPECT_EQ(app_.ChairRecord(c).Table(), 6);
  }
  EXPECT_EQ(app_.GetChairNo(), 1);
  EXPECT_EQ(sink.resets, std::vector<bool>{true});
}

// ---- names and folders ----

TEST(ReplayNames, FileBaseHasNoLeadingZeros) {
  plat::LocalTime t;
  t.year = 2017;
  t.month = 2;
  t.day = 3;
  t.hour = 9;
  t.minute = 5;
  t.second = 7;
  EXPECT_EQ(replay::ReplayFileBase("斗地主", t), "斗地主_2017年2月3日9时5分7秒");
}

TEST(ReplayNames, NamesBecomeOnePathComponent) {
  // Separators, colons, control bytes and the dots of ".." each become one underscore, and an
  // empty name becomes "_". In the GBK pair 81 5C the second byte equals a backslash but is half
  // of a character, so it stays; a lead byte left alone at the end is replaced.
  const struct {
    const char* name;
    const char* component;
  } cases[] = {
      {"a\\b", "a_b"},       {"a/b", "a_b"},     {"..", "__"},        {"a..b", "a__b"},
      {"c:x", "c_x"},        {"x\x01y\x7f", "x_y_"}, {"", "_"},       {".", "_"},
      {"\x81\x5C", "\x81\x5C"}, {"ab\x81", "ab_"}, {"斗地主", "斗地主"}, {"..\\..\\etc", "______etc"},
  };
  for (const auto& c : cases) EXPECT_EQ(replay::SafePathComponent(c.name), c.component) << c.name;
}

TEST_F(ReplayTest, SavedFilesStayInTheUsersReplayFolder) {
  const std::string replays = folders_.platform.path() + "/replays/1001";
  for (const char* display : {"..\\..\\x", "a/../b", "c:d", "\x81\x5C"}) {
    SCOPED_TRACE(display);
    app_.CommandLine().displayName = display;
    CReplayV1 panel;
    Record(panel, Hand());
    const fs::path file = plat::ToLinuxPath(path_);
    // Resolving both paths removes any ".." that got through, so a file outside the user's folder
    // would have a different grandparent.
    ASSERT_TRUE(fs::exists(file));
    // The file sits in a folder right under the user's folder.
    EXPECT_EQ(fs::weakly_canonical(file).parent_path().parent_path(), fs::weakly_canonical(replays));
    EXPECT_EQ(file.extension(), ".vqrep");
  }
  // Four displays, four folders beside user.text.
  int folders = 0;
  for (const auto& e : fs::directory_iterator(replays)) folders += e.is_directory() ? 1 : 0;
  // The cleaned names, such as "______x", "a____b" and "c_d", all differ, so no two displays share
  // a folder.
  EXPECT_EQ(folders, 4);
}

TEST_F(ReplayTest, UserTextIsRewrittenAtEverySave) {
  CReplayV1 panel;
  Record(panel, Hand());
  const std::string name = "斗地主_2017年2月3日9时5分7秒.vqrep";
  ASSERT_GE(path_.size(), name.size());
  EXPECT_EQ(path_.substr(path_.size() - name.size()), name);
  // The user's name in GBK, without a terminator.
  EXPECT_EQ(folders_.platform.Get("replays/1001/user.text"), "乙");
  app_.ChairRecord(1).SetName("乙乙乙");
  Record(panel, Hand());
  // The file holds only the latest name. Appending would have left four characters instead of
  // three.
  EXPECT_EQ(folders_.platform.Get("replays/1001/user.text"), "乙乙乙");
}

}  // namespace
