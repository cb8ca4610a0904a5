// Deposit sections without the view: the label under the deposit button, the panel's row
// texts, which section indexes the table may use, what each answer and change of the section
// service asks the view to do, and the carried-silver check behind the start and select
// commands.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace deposit {

inline constexpr int kMaxSections = 3;

// The label: the digits of the minimum, or of whole ten-thousands, and the suffix picture.
struct Label {
  std::string digits;
  const char* suffixImage = "";
};
inline constexpr const char* kSuffixYishang = "deposit_section_yishang";        // 以上
inline constexpr const char* kSuffixWanYishang = "deposit_section_wanyishang";  // 万以上
Label LabelFor(int minimum);
// A row's minimum in the panel: "%d万" of whole ten-thousands from 10000 up, else "%d".
std::string MinimumText(int minimum);

// A current section the table cannot show (below 0 or beyond the count) sends the player back
// to the basic section.
bool CurrentOutOfRange(int current, int count);
// A section index an answer may name: 0 (the basic section) to the count.
bool SectionInRange(int index, int count);
// The panel of a count of sections (0 to 2), or -1 for a count outside 1 to 3.
int PanelIndex(int count);
// Rows and select buttons of the panel, from its top.
inline int RowY(int row) { return 90 + 67 * row; }
inline int SelectButtonY(int row) { return 90 + 68 * row; }

// What the answer to a section request (240011) asks for.
enum class ResultAction { None, Moved, SwitchedOff, Changed, RefusedInHand, Failed };
ResultAction ForResult(int code);
// What a change of the section service (240012) asks for.
enum class UpdateAction { None, SwitchedOff, Changed, Failed };
UpdateAction ForUpdate(int code);

// The outcome of a carried-silver check against a minimum.
enum class Silver {
  Enough,
  Charge,       // the safe box cannot make up the difference: the charge page
  Prompt,       // the safe box can: the shortfall prompt
  QueryFailed,  // the safe box could not be asked: nothing is decided, the command stops
};
using SafeBoxQuery = std::function<std::optional<int64_t>()>;
struct SilverCheck {
  Silver outcome = Silver::Enough;
  bool queried = false;
};
// With queryFirst the safe box is asked on every call, before the comparison (sections);
// otherwise only when the carried silver falls short (the room's minimum).
SilverCheck CheckSilver(int64_t carried, int64_t minimum, bool queryFirst,
                        const SafeBoxQuery& safeBox);

}  // namespace deposit
