// The first replay format's player record and the two GameApp operations that restore a table
// from a replay: the writer and the readers of the same bytes live together.
#include "framework/replay_records.h"

#include "framework/game_app.h"

using nbx::hall::RoomBrief;
using nbx::hall::UserRecord;

ReplayPlayerRecordV1 MakeReplayPlayerRecordV1(const UserRecord& u) {
  ReplayPlayerRecordV1 p;
  p.SetI32(0, u.UserId());
  p.SetU32(4, u.Status());
  p.SetI32(8, u.Word2());
  p.SetI32(12, u.Chair());
  p.SetI32(16, u.Sex());
  p.SetI32(20, u.Word18());
  p.SetI32(24, u.Avatar());
  p.SetText(28, ReplayPlayerRecordV1::kNameSize, u.Name());
  p.SetText(60, ReplayPlayerRecordV1::kRemarkSize, u.Remark());
  p.SetI32(76, u.Silver());
  p.SetI32(80, u.LevelId());
  p.SetText(84, ReplayPlayerRecordV1::kLevelNameSize, u.LevelName());
  p.SetI32(100, u.Score());
  p.SetI32(104, u.Word28());
  p.SetI32(108, u.Wins());
  p.SetI32(112, u.Losses());
  p.SetI32(116, u.Draws());
  p.SetI32(120, u.Games());
  p.SetI32(124, u.Seconds());
  return p;
}

void GameApp::SetRoomBrief(const RoomBrief& brief) {
  room_.SetRoomId(brief.RoomId());
  table_.SetTableNumber(brief.TableNumber());
  table_.SetPlayerCount(brief.PlayerCount());
  room_.SetOptions(brief.Options());
  room_.SetConfigs(brief.Configs());
}

void GameApp::ConvertUserRecord148(UserRecord& r, const ReplayPlayerRecordV1& p) const {
  r.SetUserId(p.UserId());
  r.SetStatus(p.Status());
  r.SetWord2(p.Word2());
  r.SetChair(p.Chair());
  r.SetSex(p.Sex());
  r.SetWord18(p.Word18());
  r.SetAvatar(p.Avatar());
  // The texts come from a file: each is read within its field and written back terminated.
  r.SetName(p.Name());
  r.SetRemark(p.Remark());
  r.SetSilver(p.Silver());
  r.SetLevelId(p.LevelId());
  r.SetLevelName(p.LevelName());
  r.SetScore(p.Score());
  r.SetWord28(p.Word28());
  r.SetWins(p.Wins());
  r.SetLosses(p.Losses());
  r.SetDraws(p.Draws());
  r.SetGames(p.Games());
  r.SetSeconds(p.Seconds());
}
