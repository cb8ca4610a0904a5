// The journal: one JSON object per line for every request, reply and push of a session, and
// the hand's events with their numbers, refusals with their reason.
#include <fstream>

#include "rules_fixture.h"
#include "server/journal.h"

using namespace nbx::ids;

namespace {

// A wire id as the journal writes it.
std::string S(uint32_t id) {
  return std::to_string(id);
}

using namespace rulestest;

// The same object is formatted twice. The first result has no len, code or note because nothing
// has set them yet, so a field left alone must stay out of the line.
TEST(JournalFormat, LinesAreAsciiJsonWithOnlyTheFieldsSet) {
  server::JournalLine l;
  l.t = 5;
  l.conn = 2;
  l.uid = 5001;
  l.chair = 1;
  l.dir = "reply";
  l.id = kReqThrow;
  EXPECT_EQ(server::FormatJournalLine(l),
            R"({"t":5,"conn":2,"uid":5001,"chair":1,"dir":"reply","id":)" + S(kReqThrow) + R"(})");
  // Zero counts as a set value: the second line must carry "len":0, where the first had no len at
  // all.
  l.len = 0;
  l.code = kReplyFailed;
  l.note = "a \"b\"\\\n\x01\xB0\xA1";
  EXPECT_EQ(server::FormatJournalLine(l),
            R"({"t":5,"conn":2,"uid":5001,"chair":1,"dir":"reply","id":)" + S(kReqThrow) +
                R"(,"len":0,)"
                R"("code":)" +
                S(kReplyFailed) + R"(,"note":"a \"b\"\\\n\u0001\u00b0\u00a1"})");
}

class JournalRun : public RulesFixture {
 protected:
  // A file that is missing gives an empty list rather than an error, so the caller has to check
  // for that.
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    std::ifstream f(PathIn("journal.jsonl"));
    for (std::string line; std::getline(f, line);) out.push_back(line);
    return out;
  }
  // Plain substring search in any line: the order of lines is not checked, and a part may stop
  // mid-note where the rest varies.
  static bool Has(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(JournalRun, RecordsTheTrafficAndTheHand) {
  server::ServerConfig cfg;
  cfg.journalPath = PathIn("journal.jsonl");
  cfg.seed = 3;
  Start(cfg);
  TestClient c;
  ASSERT_TRUE(c.Connect(server_->Port()));
  ASSERT_EQ(c.Request(kReqEnterGame, EnterBody(5001, 0))->id, server::kReplyTableInfo);
  c.Request(kReqStart, Body(32, {}), false);
  // A play during the auction: refused, with its reason.
  ASSERT_EQ(c.Request(kReqThrow, ThrowBody({0}))->id, kReplyFailed);
  HandPlayer p;
  p.bid = 3;
  PlayOut(c, p);
  // A fatal assertion inside PlayOut returns only from PlayOut, so the test has to stop itself
  // here.
  ASSERT_FALSE(HasFatalFailure());
  // Reading waits until the server has stopped, so that a half-written last line cannot fail the
  // brace checks.
  StopServer();
  const auto lines = Lines();
  ASSERT_FALSE(lines.empty());
  for (const std::string& l : lines) {
    EXPECT_EQ(l.front(), '{') << l;
    EXPECT_EQ(l.back(), '}') << l;
    EXPECT_NE(l.find("\"t\":"), std::string::npos) << l;
  }
  struct Want {
    const char* what;
    std::string part;
  };
  // Each part pins neighbouring fields in their written order, and one ending in } also proves
  // that nothing follows. A reply keeps the request's number as id and puts its own in code. The
  // refused play needs two entries: its reply has len after id, while the reason has note there.
  const Want wants[] = {
      {"the enter request", R"("dir":"req","id":)" + S(kReqEnterGame) + R"(,"len":108})"},
      {"its reply", R"("dir":"reply","id":)" + S(kReqEnterGame) + R"(,"len":1096,"code":)" +
                        S(kReplyTableInfo) + R"(})"},
      {"a start that wants no reply",
       R"("dir":"req","id":)" + S(kReqStart) + R"(,"len":32,"note":"no reply wanted")"},
      {"the deal pushed",
       R"("uid":5001,"chair":0,"dir":"push","id":)" + S(kPushDeal) + R"(,"len":192)"},
      {"the refused play",
       R"("dir":"reply","id":)" + S(kReqThrow) + R"(,"len":0,"code":)" + S(kReplyFailed) + R"()"},
      {"its reason",
       R"("id":)" + S(kReqThrow) + R"(,"note":"refused: not this phase of the hand")"},
      {"the deal event", R"("dir":"event","id":)" + S(kPushDeal) + R"(,"note":"deal: first turn)"},
      {"the landlord", R"("id":)" + S(kPushLandlord) + R"(,"note":"landlord: bid)"},
      {"a play with its cards", R"("id":)" + S(kPushThrow) + R"(,"note":"play: type )"},
      {"the result", R"("id":)" + S(kPushResult) +
                         R"(,"note":"result: cancelled, score changes, silver changes)"},
  };
  for (const Want& w : wants) EXPECT_TRUE(Has(lines, w.part)) << w.what << ": " << w.part;
}

TEST_F(JournalRun, AJournalThatCannotBeOpenedLeavesTheServerRunning) {
  server::ServerConfig cfg;
  // The folder is not created here, so opening the journal fails while the rest of the
  // configuration stays at its defaults.
  cfg.journalPath = PathIn("no-such-folder/journal.jsonl");
  Start(cfg);
  TestClient c;
  ASSERT_TRUE(c.Connect(server_->Port()));
  auto version = c.Request(kReqVersionCheck, {});
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->id, kReplyOk);
}

}  // namespace
