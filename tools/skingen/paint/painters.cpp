/*
 * Turns one manifest entry into a finished picture. RenderPicture is given the entry's size and
 * frame count, a generator made from its name, and a callback that picks the family painter from
 * item.painter. Painters draw into the Frame they receive and return nothing, so the pixels come
 * back through the Picture that RenderPicture returns.
 */
#include "tools/skingen/paint/painters.h"

namespace skin {

Picture PaintPicture(const Item& item, const Fonts& fonts) {
  Rng rng = Rng::ForName(item.name);
  Picture pic = RenderPicture(item.w, item.h, item.frames, fonts, rng, [&](Frame& f) {
    switch (item.painter) {
      case Painter::Button:
        PaintButton(f, item);
        break;
      case Painter::IconButton:
        PaintIconButton(f, item);
        break;
      case Painter::Icon:
        PaintIcon(f, item.variant, f.w / 2.0, f.h / 2.0, f.w * 0.9, Hex(0xE8EEE8));
        break;
      case Painter::Panel:
        PaintPanel(f, item);
        break;
      case Painter::Template:
        PaintTemplate(f, item);
        break;
      case Painter::EffectText:
        PaintEffectText(f, item);
        break;
      case Painter::Prompt:
        PaintPrompt(f, item);
        break;
      case Painter::Digits:
        PaintGlyphs(f, item);
        break;
      case Painter::Label:
        PaintLabel(f, item);
        break;
      case Painter::CardFace:
        // The frame index doubles as the card number, so the order of frames in this picture is
        // the order of cards.
        PaintCardFace(f, f.index);
        break;
      case Painter::CardBack:
        PaintCardBack(f);
        break;
      case Painter::MiniCard:
        PaintMiniCard(f, f.index);
        break;
      case Painter::CardRank:
        PaintCardRank(f, f.index);
        break;
      case Painter::RoleFace:
        PaintRoleFace(f, item);
        break;
      case Painter::ChatFace:
        PaintChatFace(f, item.variant, f.w);
        break;
      case Painter::StatusLoop:
        PaintStatus(f, item);
        break;
      case Painter::Burst:
        PaintBurst(f, item);
        break;
      case Painter::Misc:
        PaintMisc(f, item);
        break;
      default:
        break;
    }
  });
  // Delays are copied only for pictures with several frames; a single-frame picture keeps whatever
  // RenderPicture set.
  if (pic.frames > 1) pic.delays = item.delays;
  return pic;
}

}  // namespace skin
