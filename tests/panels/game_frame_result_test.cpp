// The end of a match on the root frame: the two notices queued so the animation plays before
// the dialog is built, the dialog's rewards text for the records that matter, the award or
// exchange button with its link, and what the result changes in the application.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/button.h"
#include "engine/objects/text_entity.h"
#include "frame_fixture.h"

namespace {

using engine::EngineEvent;

// A frame that notes when its two match-end steps run.
class ResultFrame : public frametest::RecordingFrame {
 public:
  // The step is noted before the base method runs, so the list gives the order of the calls, and
  // the real work still happens for the tests to inspect.
  void PlayMatchEnd(const uint8_t* data, size_t length) override {
    steps.push_back("end " + std::to_string(length));
    CGameFrame::PlayMatchEnd(data, length);
  }
  void ShowMatchResult(const uint8_t* data, size_t length) override {
    // The length noted is the one handed on by the queue, not the one that arrived; that is how a
    // test can see a short notice being filled up.
    steps.push_back("result " + std::to_string(length));
    CGameFrame::ShowMatchResult(data, length);
  }
  std::vector<std::string> steps;
};

std::vector<frametest::SkinPicture> ResultSkin() {
  std::vector<frametest::SkinPicture> skin = frametest::FullSkin();
  skin.push_back({"MatchResultDlg", 360, 260, 0xFF203040});
  skin.push_back({"digit_MatchRank", 20, 30, 0xFF304050, 10});
  skin.push_back({"char_第", 20, 30, 0xFF405060});
  skin.push_back({"char_名", 20, 30, 0xFF506070});
  skin.push_back({"btn_redcrossEx", 16, 16, 0xFF607080, 4});
  skin.push_back({"btn_Award", 60, 24, 0xFF708090, 4});
  skin.push_back({"btn_ExChange", 64, 24, 0xFF8090A0, 4});
  skin.push_back({"animation_MatchEnd", 80, 40, 0xFF90A0B0, 3});
  return skin;
}

// A result record of 224 bytes that starts as zeros. The setters return the record itself, so a
// table row can chain them.
struct Record {
  std::array<uint8_t, 224> bytes{};
  // The position is a byte offset, not a word index, and must leave four bytes before the end.
  // Copying the bytes avoids any demand on alignment.
  Record& Word(size_t at, int32_t v) {
    std::memcpy(bytes.data() + at, &v, 4);
    return *this;
  }
  // The closing zero is not copied. The text ends properly because the bytes after it are still
  // zero from the start.
  Record& Text(size_t at, const char* text) {
    std::memcpy(bytes.data() + at, text, std::strlen(text));
    return *this;
  }
};

class FrameResultTest : public ::testing::Test, public frametest::FrameScene<ResultFrame> {
 protected:
  void SetUp() override {
    // The last argument makes this a match client. The children must exist before the layout that
    // follows, since the dialog is placed on a laid-out frame.
    Start(800, 600, ResultSkin(), true);
    AddChildren();
    Relayout();
  }
  void TearDown() override { Stop(); }
};

TEST(MatchResultText, OnlyTheRewardsThatCountAreListed) {
  struct Row {
    const char* what;
    Record record;
    std::string markup;
  };
  // The word at 36 decides whether the award text at 44 is listed. Silver is read from 32 and
  // tickets from 28, each after a fixed plus sign, so -2 reads as +-2. The grade score at 24 is
  // listed when it is 12 but not when it is 0 or -5.
  const Row rows[] = {
      {"all zero", Record(), "\r\n\r\n"},
      {"award 7", Record().Word(36, 7).Text(44, "一等奖"), "\r\n  <c=65535>一等奖\r\n\r\n"},
      {"silver and tickets", Record().Word(32, 500).Word(28, -2),
       "\r\n  银两   +500\r\n  奖券   +-2\r\n\r\n"},
      {"grade 0 and below", Record().Word(24, -5), "\r\n\r\n"},
      {"grade 12", Record().Word(24, 12), "\r\n\r\n  <c=16776960>段位分   +12"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(MatchResultMarkup(r.record.bytes.data(), r.record.bytes.size()), r.markup) << r.what;
  }
  // The award text ends at offset 180 even without its zero; a short body is zero-filled.
  Record full = Record().Word(36, 1);
  // Filling 180 bytes from offset 44 reaches the record's very end at 224, so no zero is left to
  // stop the text.
  std::memset(full.bytes.data() + 44, 'a', 180);
  // The text field runs from 44 to 180, which gives 136 letters and not the 180 that were written.
  EXPECT_EQ(MatchResultMarkup(full.bytes.data(), full.bytes.size()),
            "\r\n  <c=65535>" + std::string(136, 'a') + "\r\n\r\n");
  // With 30 bytes the award word at 36 is cut off and counts as zero, so the award is not listed.
  EXPECT_EQ(MatchResultMarkup(full.bytes.data(), 30), "\r\n\r\n");
  EXPECT_EQ(MatchResultMarkup(nullptr, 0), "\r\n\r\n");
}

TEST_F(FrameResultTest, TheEndAnimationComesFirstAndTheDialogOnALaterTick) {
  Record result;
  result.Word(20, 3);
  uint8_t over[40] = {};
  frame->OnMatchOver(over, sizeof(over));
  frame->OnMatchResult(result.bytes.data(), 100);  // shorter than the record: zero-filled
  EXPECT_TRUE(frame->steps.empty());               // nothing in the notices' own tick
  // Step the clock until the first notice is handled: the second waits for a later tick.
  for (int t = 0; t < 1000 && frame->steps.empty(); t += 5) Pump(5);
  // The first notice keeps its length of 40, and the dialog must not exist yet.
  EXPECT_EQ(frame->steps, std::vector<std::string>{"end 40"});
  EXPECT_EQ(frame->GetMatchResultDialog(), nullptr);
  // The limit of 1000 ms lets the test fail instead of hanging if the second notice never comes.
  for (int t = 0; t < 1000 && frame->steps.size() < 2; t += 5) Pump(5);
  // 100 bytes came in and 224 are handed on, so the handler can read the whole record without
  // checking its length.
  EXPECT_EQ(frame->steps, (std::vector<std::string>{"end 40", "result 224"}));
  ASSERT_NE(frame->GetMatchResultDialog(), nullptr);
  EXPECT_TRUE(frame->GetMatchResultDialog()->IsVisible());
}

TEST_F(FrameResultTest, TheDialogOffersTheAwardOrTheExchangeAndStoresTheRank) {
  struct Row {
    const char* what;
    Record record;
    const char* link;
  };
  const Row rows[] = {
      {"all zero", Record(), "hall 1 http://award.test/?u=1&act=dj"},
      {"award 7", Record().Word(36, 7).Word(20, 2).Word(16, -2).Text(44, "一等奖"),
       "hall 1 http://award.test/?u=1&act=lj&awardid=7"},
  };
  // The base link already has a query part, because the frame appends its own parameters with an
  // ampersand.
  app.Match().SetAwardUrl("http://award.test/?u=1");
  nbx::hall::StartupPlayerRecord& own = app.StartupPlayer(0);
  own.SetUserId(5);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // On the first pass there is no dialog yet and hiding must do no harm. On the second it is
    // needed, since a result that arrives while the dialog shows is not presented.
    frame->HideMatchResult();
    Record rec = r.record;
    // Offset 12 carries 5, the user id given to the start-up record above. Offsets 180, 184 and
    // 188 carry the grade, its score and the next grade's score, read back below.
    rec.Word(12, 5).Word(180, 4).Word(184, 90).Word(188, 150);
    frame->ShowMatchResult(rec.bytes.data(), rec.bytes.size());
    engine::TextEntity* dialog = frame->GetMatchResultDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_DOUBLE_EQ(dialog->GetZ(), 60000.0);
    ASSERT_NE(frame->GetMatchResultLayer(), nullptr);
    EXPECT_TRUE(frame->GetMatchResultLayer()->IsVisible());
    EXPECT_DOUBLE_EQ(frame->GetMatchResultLayer()->GetOpacity(), 0.7);
    // The layer lies under the dialog, so it covers what is behind without covering the dialog
    // itself.
    EXPECT_LT(frame->GetMatchResultLayer()->GetZ(), dialog->GetZ());
    // The application's own ranking entry and start-up record take the result.
    int32_t rank = 0, state = 0;
    // The first entry follows the ranking's header, with the rank at its byte 12 and the state at
    // 16. They come from offsets 20 and 16 of the record, so the award row must leave 2 and -2
    // there.
    std::memcpy(&rank, app.MatchRanking() + GameApp::kRankingHeaderSize + 12, 4);
    std::memcpy(&state, app.MatchRanking() + GameApp::kRankingHeaderSize + 16, 4);
    int32_t want = 0;
    std::memcpy(&want, rec.bytes.data() + 20, 4);
    EXPECT_EQ(rank, want);
    std::memcpy(&want, rec.bytes.data() + 16, 4);
    EXPECT_EQ(state, want);
    EXPECT_EQ(own.Grade(), 4);
    EXPECT_EQ(own.GradeScore(), 90);
    EXPECT_EQ(own.NextGradeScore(), 150);
    engine::Button* link = frame->GetMatchResultLink();
    ASSERT_NE(link, nullptr);
    EXPECT_NEAR(link->GetX(), dialog->GetX(), 0.5);
    frame->calls.clear();
    // The button's own click event is used, so the link is tested through what the button really
    // sends. The calls were cleared first and must then hold this one link.
    EngineEvent click = link->GetClickEvent();
    frame->HandleEvent(&click);
    EXPECT_EQ(frame->calls, std::vector<std::string>{r.link});
  }
  // The view hears of the result before and after.
  std::vector<uint32_t> codes;
  for (const EngineEvent& e : view->seen)
    if (e.code == 80000052 || e.code == 80000053) codes.push_back(e.code);
  // Each result sends 80000053 first and 80000052 afterwards; two rows give the pair twice.
  EXPECT_EQ(codes, (std::vector<uint32_t>{80000053, 80000052, 80000053, 80000052}));
}

TEST_F(FrameResultTest, AResultWhileTheDialogShowsOnlyKeepsTheRecord) {
  Record first = Record().Word(20, 3);
  frame->ShowMatchResult(first.bytes.data(), first.bytes.size());
  engine::Button* link = frame->GetMatchResultLink();
  Record second = Record().Word(20, 9).Word(36, 4);
  frame->ShowMatchResult(second.bytes.data(), second.bytes.size());
  EXPECT_EQ(frame->MatchResult()[CGameFrame::kMatchAwardWord], 4);
  // The same pointer means the button was kept, although the second record carries award 4.
  EXPECT_EQ(frame->GetMatchResultLink(), link);  // no award button: nothing was rebuilt
  int32_t rank = 0;
  std::memcpy(&rank, app.MatchRanking() + GameApp::kRankingHeaderSize + 12, 4);
  // The rank stays at 3 and not 9: a second result replaces the frame's record but does not reach
  // the application's ranking.
  EXPECT_EQ(rank, 3);
  frame->HideMatchResult();
  EXPECT_FALSE(frame->GetMatchResultDialog()->IsVisible());
  EXPECT_FALSE(frame->GetMatchResultLayer()->IsVisible());
}

}  // namespace
