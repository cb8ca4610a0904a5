/*
 * Lays out the score panel as plain lines, makes its canvas and number texts, and draws the one
 * with the other. Each line carries an item index by which DrawScorePanel finds its pen, so lines
 * and pens must agree on the table size and on the silver setting, which fixes the base pen's unit
 * glyph at creation.
 */
#include "game/landlord/score_panel.h"

#include <memory>

#include "engine/graphics/image.h"
#include "engine/objects/engine_object.h"
#include "engine/objects/image_text.h"
#include "engine/objects/text_entity.h"
#include "table/array_utils.h"

namespace scorepanel {

std::vector<Line> ComputeScorePanel(const Input& in) {
  // h is the line pitch. Each line has a fixed place whether or not the others are there: without
  // a bid the bomb label still stands at 2 * 20 + 10 = 50 on the normal table and at 60 on the
  // wide one.
  const int h = in.wide ? 25 : 20;
  const int x = in.wide ? 88 : 75;
  std::vector<Line> lines;
  Line base;
  base.labelX = 10;
  base.labelY = 10;
  base.item = kBaseItem;
  base.numberX = x;
  base.numberY = 12;
  if (in.deposit) {
    base.label = in.wide ? "放大版_文字_基础银" : "基础银";
    base.number = std::to_string(in.baseSilver) + "两";
  } else {
    base.label = in.wide ? "放大版_文字_基础分" : "str_基础分";
    base.number = std::to_string(in.baseScore) + "分";
  }
  lines.push_back(base);
  // Zero or less means no bid line, so the panel may hold the base line alone.
  if (in.bid > 0) {
    Line bid;
    bid.label = in.wide ? "放大版_底分" : "底分";
    bid.labelX = 10;
    bid.labelY = h + 10;
    bid.item = kBidItem;
    bid.number = std::to_string(in.bid) + "分";
    bid.numberX = x;
    bid.numberY = h + 12;
    lines.push_back(bid);
  }
  // Three bombs give 2 * 2 * 2 = 8, written as 8倍; with no bomb the line is left out.
  if (in.bombs > 0) {
    Line bombs;
    bombs.label = in.wide ? "放大版_文字_炸弹" : "炸弹";
    bombs.labelX = 10;
    bombs.labelY = 2 * h + 10;
    bombs.item = kBombItem;
    // The multiple is an unsigned doubling: past 31 bombs it wraps, which no hand reaches.
    bombs.number = std::to_string(static_cast<uint32_t>(PowerOfTwo(in.bombs))) + "倍";
    bombs.numberX = x;
    bombs.numberY = 2 * h + 12;
    lines.push_back(bombs);
  }
  return lines;
}

namespace {

// The owner receives the number text through the unique_ptr, so the pointer returned here is only
// borrowed and must not be deleted. It is null when the registration yields nothing.
engine::NumberText* MakePen(engine::EngineObject* owner, const char* digits, const char* glyph,
                            const char* glyphImage) {
  auto* pen = static_cast<engine::NumberText*>(
      owner->Register(std::make_unique<engine::NumberText>()));
  if (pen == nullptr) return nullptr;
  pen->CreateDigits(digits, kDigitFlags);
  pen->AddGlyphs(glyph, glyphImage);
  pen->Refresh();
  return pen;
}

}  // namespace

// Pens are made even if the canvas could not be, so a null result does not mean they are empty.
// With a null owner they are left untouched, and either set may be passed as null to skip it.
engine::TextEntity* CreateScorePanel(engine::EngineObject* owner, bool deposit, Pens* normal,
                                     Pens* wide) {
  if (owner == nullptr) return nullptr;
  engine::TextEntity* canvas = owner->CreateText(kCanvasWidth, kCanvasHeight, kCanvasKey);
  if (canvas != nullptr) {
    canvas->MakeTopLayer();
    canvas->Hide();
  }
  const char* unit = deposit ? "两" : "分";
  if (normal != nullptr) {
    normal->items[kBaseItem] =
        MakePen(owner, "digit_basescore", unit, deposit ? "基础银_两" : "str_分");
    // The bid is counted in points in both kinds of room, so its glyph does not depend on deposit.
    normal->items[kBidItem] = MakePen(owner, "digit_basescore", "分", "str_分");
    normal->items[kBombItem] = MakePen(owner, "digit_basescore", "倍", "倍数_倍");
  }
  if (wide != nullptr) {
    wide->items[kBaseItem] = MakePen(owner, "放大版_基础分数", unit,
                                     deposit ? "放大版_基础银_两" : "放大版_文字_分");
    wide->items[kBidItem] = MakePen(owner, "放大版_基础分数", "分", "放大版_文字_分");
    wide->items[kBombItem] = MakePen(owner, "放大版_基础分数", "倍", "放大版_倍数_倍");
  }
  return canvas;
}

void DrawScorePanel(engine::EngineObject* owner, engine::TextEntity* canvas, const Pens& pens,
                    const std::vector<Line>& lines) {
  if (owner == nullptr || canvas == nullptr) return;
  // Every call redraws the whole panel; without clearing, old digits would stay under the new
  // ones.
  canvas->Clear();
  for (const Line& line : lines) {
    engine::ImageRef label;
    owner->GetImageRef(&label, line.label.c_str(), 0);
    if (label.image != nullptr) canvas->DrawImage(&label, line.labelX, line.labelY, -1, -1, 0, 1.0);
    // An item outside 0 to 2 gives no pen, so that line shows its label without a number.
    engine::NumberText* pen =
        line.item >= 0 && line.item < kItems ? pens.items[static_cast<size_t>(line.item)] : nullptr;
    if (pen != nullptr) {
      pen->DrawGlyphs(canvas, line.numberX, line.numberY, line.number.c_str(),
                      engine::kGlyphDrawFromStart);
    }
  }
}

}  // namespace scorepanel
