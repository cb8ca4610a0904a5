#include "server/play_reading.h"

#include "table/landlord_table.h"

namespace server {

std::array<int32_t, 4> ReadRazzSubstitution(LandlordTable& table, const ThrowRequest& request) {
  std::array<int32_t, 4> out = {};
  if (!table.RazzMode() || !table.HasGameData()) return out;
  // The table's check counts wildcards apart in wildcard mode; the reading must too.
  table.SetTableOptions(table.TableOptions() | kOptCountWildApart);
  cards::LandlordRules& rules = table.LandlordRulesObject();
  rules.ResetSideRecords();
  CardTypeList list;
  ClearList(list);
  if (!table.GetCardTypes(request.Chair(), request.Cards(), kReadingCards, list,
                          request.w[ThrowRequest::kType]))
    return out;
  // Side record i belongs to reading i only when every reading left one.
  const bool aligned = rules.SideRecordCount() == list.count;
  const TableState& t = *table.GetTableData();
  if (t.lastChair != -1) {
    if (!rules.ChooseBeatingType(t.lastPlay, list)) return out;
  } else {
    rules.PickStrongestType(list);
  }
  if (!aligned) return out;
  const RazzSideRecord& side = rules.SideRecord(0);
  for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = side.ranks[i];
  rules.ResetSideRecords();
  return out;
}

void FillRazzSubstitution(LandlordTable& table, ThrowRequest& request) {
  const auto s = ReadRazzSubstitution(table, request);
  for (int i = 0; i < 4; ++i) request.w[ThrowRequest::kRazz + i] = s[static_cast<size_t>(i)];
}

}  // namespace server
