// A whole match in one process (local_table.h with a match): the local server's match room runs
// six players (the user and five robots) over two rounds of one hand at tables of its room, the
// fake hall's match seat starts the client as a match client, and nobody touches the client, so
// its turns go by time-out and the trustee. What the client shows is read from its frame and
// side bars: the ranking rows, the elimination round and the result dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/objects/rich_text_box.h"
#include "engine/objects/text_entity.h"
#include "engine/text/rich_text_model.h"
#include "panels/match_list_bar.h"
#include "tests/e2e/local_table.h"

namespace {

using e2etest::LocalTable;
using e2etest::Shown;
const std::string& kOwn = e2etest::kOwnUser;

e2etest::LocalTableOptions MatchOptions() {
  e2etest::LocalTableOptions o;
  o.turnSeconds = 3;
  o.robotDelayMs = 300;
  for (int i = 0; i < 8; ++i) o.decks.push_back(e2etest::QuickDeck());
  o.configure = [](server::ServerConfig& c) { c.turnGraceMs = 0; };
  server::MatchSettings m;
  m.matchId = 7;
  m.name = "Local match";
  m.players = 6;
  m.rounds = 2;
  m.handsPerRound = 1;
  m.signUpSeconds = 3;
  m.signUpAtLogon = true;
  m.tableDelayMs = 2000;
  m.rewardSilver = {500, 200, 100};
  o.match = m;
  return o;
}

CMatchListBar* MatchList(LocalTable& t) {
  const auto bars = t.Probe().All<CMatchListBar>();
  return bars.size() == 1 ? bars[0] : nullptr;
}

// The characters of a rich text box, its markup taken out.
std::string PlainText(const engine::RichTextBox* box) {
  std::string out;
  for (engine::RichTextItem* it = box->Model().FirstItem(); it; it = it->next)
    out += box->Model().DisplayText(*it);
  return out;
}

std::vector<CMatchListBlock*> Rows(CMatchListBar* bar) {
  std::vector<CMatchListBlock*> rows;
  if (bar == nullptr || bar->GetList() == nullptr) return rows;
  for (engine::RichTextItem* it = bar->GetList()->Model().FirstItem(); it; it = it->next)
    if (auto* b = dynamic_cast<CMatchListBlock*>(bar->GetList()->FindObjectById(it->code)))
      rows.push_back(b);
  return rows;
}

// The client signs up by its match log-in, plays both rounds' hands by time-out and the trustee,
// and ends on its result. Each new table brings the round text with its round; the match list
// shows every player of the server's final standings, the own row first and the others in rank
// order, each with its name and score (or out); the result dialog shows the own final rank and
// its silver over the dimmed layer.
TEST(LocalMatch, TheClientShowsTheRoundsTheRankingAndItsResult) {
  LocalTable t(MatchOptions());
  ASSERT_TRUE(t.Start()) << t.Error();
  e2etest::RecordingFrame* frame = t.Frame();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(t.AdvanceUntil([&] { return Shown(frame->GetMatchResultDialog()); }, 300000))
      << t.JournalText();
  // The rank digits count up to their number in steps.
  t.Advance(2000);
  EXPECT_EQ(t.JournalCount({"refused:"}), 0u) << t.JournalText();

  // The server's final standings, and the own place in them.
  const std::vector<e2etest::MatchStanding> standings = t.Standings();
  ASSERT_EQ(standings.size(), 6u);
  const auto own = std::find_if(standings.begin(), standings.end(),
                                [&](const auto& s) { return s.user == t.App().GetUserId(); });
  ASSERT_NE(own, standings.end());
  EXPECT_EQ(own->name, "本地玩家");
  ASSERT_GT(own->finalRank, 0);

  // A round text for each table the user sat at: round 1, and round 2 when it went on.
  const size_t tables = t.JournalCount({"\"dir\":\"push\"", "\"id\":211150", kOwn});
  const size_t rounds = own->outRound == 1 ? 1 : 2;
  EXPECT_EQ(tables, rounds) << t.JournalText();
  ASSERT_EQ(frame->rounds.size(), rounds);
  for (size_t i = 0; i < rounds; ++i) {
    EXPECT_EQ(frame->rounds[i].round, static_cast<int32_t>(i + 1)) << i;
    EXPECT_TRUE(frame->rounds[i].textShown) << i;
  }
  EXPECT_EQ(t.Client().Chat().Contains("恭喜您晋级第2轮!"), rounds == 2);

  // The match list: the own row first, then the others in the server's order.
  CMatchListBar* bar = MatchList(t);
  ASSERT_NE(bar, nullptr);
  std::vector<e2etest::MatchStanding> expected = {*own};
  for (const auto& s : standings)
    if (s.user != own->user) expected.push_back(s);
  const std::vector<CMatchListBlock*> rows = Rows(bar);
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i]->GetUserId(), expected[i].user);
    EXPECT_EQ(rows[i]->GetName(), expected[i].name);
    EXPECT_EQ(rows[i]->GetRightText(),
              expected[i].outRound != 0 ? std::string("出局") : std::to_string(expected[i].score));
    EXPECT_EQ(rows[i]->GetRowStyle() == CMatchListBlock::kOwnStyle, i == 0);
  }
  ASSERT_NE(bar->GetRankDigits(), nullptr);
  EXPECT_EQ(bar->GetRankDigits()->GetNumber(), own->finalRank);

  // The result dialog: the own rank, the silver its rank won, the layer beneath.
  EXPECT_EQ(frame->MatchResult()[5], own->finalRank);
  const int32_t rewards[] = {500, 200, 100};
  const int32_t silver = own->finalRank <= 3 ? rewards[own->finalRank - 1] : 0;
  const std::string text = PlainText(frame->GetMatchResultText());
  if (silver > 0)
    EXPECT_NE(text.find("银两   +" + std::to_string(silver)), std::string::npos) << text;
  else
    EXPECT_EQ(text.find("银两"), std::string::npos) << text;
  EXPECT_TRUE(Shown(frame->GetMatchResultLayer()));
  EXPECT_TRUE(Shown(frame->GetMatchResultLink()));
}

}  // namespace
