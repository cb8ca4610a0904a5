// The painters: each family of pictures has one, chosen by the manifest entry.
#pragma once

#include "tools/skingen/canvas.h"
#include "tools/skingen/manifest.h"

namespace skin {

// Draws every frame of a picture entry.
Picture PaintPicture(const Item& item, const Fonts& fonts);

// Family painters (one frame each; f.index says which).
void PaintButton(Frame& f, const Item& item);
void PaintIconButton(Frame& f, const Item& item);
void PaintIcon(Frame& f, int icon, double cx, double cy, double size, Rgba color);
void PaintCardFace(Frame& f, int card);
void PaintCardBack(Frame& f);
void PaintMiniCard(Frame& f, int card);
void PaintCardRank(Frame& f, int value);
void PaintGlyphs(Frame& f, const Item& item);
void PaintLabel(Frame& f, const Item& item);
void PaintPanel(Frame& f, const Item& item);
void PaintTemplate(Frame& f, const Item& item);
void PaintMisc(Frame& f, const Item& item);
void PaintEffectText(Frame& f, const Item& item);
void PaintPrompt(Frame& f, const Item& item);
void PaintStatus(Frame& f, const Item& item);
void PaintBurst(Frame& f, const Item& item);
void PaintRoleFace(Frame& f, const Item& item);
void PaintChatFace(Frame& f, int face, double size);

// Shared looks.
struct Gradient {
  Rgba top, bottom;
};
Gradient PaletteOf(int palette);
// The text style of a glyph family at a pixel height.
TextStyle GlyphTextStyle(int style, double height);
// A person (avatar or figure) drawn into the frame; id 0..7.
void PaintPerson(Frame& f, int id, bool fullBody);

}  // namespace skin
