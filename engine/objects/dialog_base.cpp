/*
 * A frame image is cut into nine slices around its transparent hole, and the slices are laid out
 * and painted around a client area of the requested size. source_ holds the slices in image
 * coordinates and dest_ their places in the dialog; both must be current before Redraw, which
 * resizes the canvases, places the client object and title, and then paints. Setting a background
 * replaces source_, and setting a client size rebuilds dest_ and redraws. Until Create has made
 * both canvases Redraw does nothing, so sizes and titles set earlier are only stored.
 */
#include "engine/objects/dialog_base.h"

#include "engine/objects/text_entity.h"

namespace engine {

// Rectangles exclude their right and bottom edges. For a 100 x 80 frame at the origin with borders
// of 10, but 20 at the top, cx is 50, the scan meets opaque row 0, the first transparent row is
// 20, and growing from there gives the hole 10, 20, 90, 70.
NineSlices FindNineSlices(const ImageRef& frame) {
  ImageHolder holder;
  holder.SetRef(frame);
  const int32_t x0 = frame.srcX;
  const int32_t y0 = frame.srcY;
  const int32_t w = frame.width > 0 ? frame.width : 0;
  const int32_t h = frame.height > 0 ? frame.height : 0;
  const int32_t L = x0, T = y0, R = x0 + w, B = y0 + h;
  const int32_t cx = x0 + w / 2;
  // Pixels outside the source rectangle count as not clear, which stops the growing loops at its
  // edges and keeps neighbouring parts of a shared image out.
  auto clear = [&](int32_t x, int32_t y) {
    return x >= L && x < R && y >= T && y < B && holder.GetPixelAlpha(x, y) == 0;
  };

  // The first opaque row of the centre column from the top, and the row after the last one.
  int32_t top = B;
  // Starting from the first opaque row skips a transparent margin above the frame, which would
  // otherwise be taken for the hole. If the whole column is transparent, top stays B and the
  // middle row serves as the marker.
  for (int32_t y = T; y < B; ++y) {
    if (!clear(cx, y)) {
      top = y;
      break;
    }
  }
  int32_t bottomEnd;
  if (top >= B - 1) {
    bottomEnd = B;
  } else {
    bottomEnd = top + 1;
    for (int32_t y = B - 1; y > top; --y) {
      if (!clear(cx, y)) {
        bottomEnd = y + 1;
        break;
      }
    }
  }
  // The first transparent row between them marks the hole.
  int32_t markerY = y0 + h / 2;
  for (int32_t y = top; y < bottomEnd; ++y) {
    if (clear(cx, y)) {
      markerY = y;
      break;
    }
  }
  // The left and top edges test the pixel before them and the right and bottom edges the pixel
  // they stand on, so the result is inclusive at one end and exclusive at the other.
  int32_t pl = cx, pr = cx, pt = markerY, pb = markerY;
  while (clear(pl - 1, markerY)) --pl;
  while (clear(pr, markerY)) ++pr;
  while (clear(cx, pt - 1)) --pt;
  while (clear(cx, pb)) ++pb;

  return NineSlices{Rect{L, T, R, B},    Rect{L, T, pl, pt},  Rect{pl, T, pr, pt},
                    Rect{pr, T, R, pt},  Rect{L, pt, pl, pb}, Rect{pl, pt, pr, pb},
                    Rect{pr, pt, R, pb}, Rect{L, pb, pl, B},  Rect{pl, pb, pr, B},
                    Rect{pr, pb, R, B}};
}

// Borders keep their source thickness. With borders of 10 left, right and bottom and 20 on top, a
// 200 x 100 client gives a 220 x 130 dialog whose centre is 10, 20, 210, 120. Nothing is clamped.
NineSlices LayoutNineSlices(const NineSlices& source, int32_t clientWidth, int32_t clientHeight) {
  const Rect& whole = source[kSliceWhole];
  const Rect& hole = source[kSliceCentre];
  const int32_t left = hole.left - whole.left;
  const int32_t right = whole.right - hole.right;
  const int32_t top = hole.top - whole.top;
  const int32_t bottom = whole.bottom - hole.bottom;
  const int32_t W = left + right + clientWidth;
  const int32_t H = top + bottom + clientHeight;
  return NineSlices{Rect{0, 0, W, H},
                    Rect{0, 0, left, top},
                    Rect{left, 0, W - right, top},
                    Rect{W - right, 0, W, top},
                    Rect{0, top, left, H - bottom},
                    Rect{left, top, W - right, H - bottom},
                    Rect{W - right, top, W, H - bottom},
                    Rect{0, H - bottom, left, H},
                    Rect{left, H - bottom, W - right, H},
                    Rect{W - right, H - bottom, W, H}};
}

// Inverse of LayoutNineSlices: 220 x 130 under those borders gives back 200 x 100. An outer width
// of 15 with 20 of borders gives -5.
void ClientSizeForOuter(const NineSlices& source, int32_t outerWidth, int32_t outerHeight,
                        int32_t* clientWidth, int32_t* clientHeight) {
  const Rect& whole = source[kSliceWhole];
  const Rect& hole = source[kSliceCentre];
  *clientWidth = outerWidth - (hole.left - whole.left) - (whole.right - hole.right);
  *clientHeight = outerHeight - (hole.top - whole.top) - (whole.bottom - hole.bottom);
}

namespace {}  // namespace

void DialogBase::CreateWithClientImage(const ImageRef* background, const ImageRef* clientImage,
                                       int32_t clientWidth, int32_t clientHeight) {
  // Stored before Create, whose Redraw paints it; a null clientImage keeps the one set earlier.
  if (clientImage) clientImage_ = *clientImage;
  Create(background, colourKey_, clientWidth, clientHeight);
}

void DialogBase::Create(const ImageRef* background, uint32_t colourKey, int32_t clientWidth,
                        int32_t clientHeight) {
  colourKey_ = colourKey;
  SetBackground(background);
  // This fills dest_ while the canvases are still missing on a first call. The sizes passed to
  // CreateText below are provisional, because the later Redraw resizes both canvases from dest_.
  SetClientSize(clientWidth, clientHeight);
  backgroundCanvas_ = CreateText(100, 100, 0xFF00FF);
  titleCanvas_ = CreateText(0, 0, 0xFF00FF);
  if (!backgroundCanvas_ || !titleCanvas_) return;
  backgroundCanvas_->MakeTopLayer();
  titleCanvas_->MakeTopLayer();
  Redraw();
  titleCanvas_->SetZ(backgroundCanvas_->GetZ() + 0.01);
  backgroundCanvas_->AddChild(titleCanvas_, kLinkFollowAll);
  SetBody(backgroundCanvas_, kLinkFollowAll);
}

void DialogBase::SetTitle(const char* text) {
  title_ = text ? text : "";
  DrawTitle();
}

void DialogBase::SetBackground(const ImageRef* image) {
  if (!image) return;
  background_ = *image;
  source_ = FindNineSlices(background_);
  // source_ already has the new borders, so the client area absorbs the difference: if the side
  // borders shrink from 20 to 10 in total, a 200 wide client becomes 210.
  if (backgroundCanvas_) {
    int32_t cw = 0, ch = 0;
    ClientSizeForOuter(source_, backgroundCanvas_->GetCanvasWidth(),
                       backgroundCanvas_->GetCanvasHeight(), &cw, &ch);
    SetClientSize(cw, ch);
  }
}

void DialogBase::SetClientSize(int32_t clientWidth, int32_t clientHeight) {
  dest_ = LayoutNineSlices(source_, clientWidth, clientHeight);
  Redraw();
}

void DialogBase::DrawTitle() {
  if (!titleCanvas_) return;
  titleCanvas_->Clear();
  titleCanvas_->SetFont(14, 400, "宋体");
  titleCanvas_->DrawText(7, 5, title_.c_str());
  titleCanvas_->Refresh();
}

void DialogBase::PlaceOnSlice(TextEntity* obj, const Rect& r) {
  obj->Resize(r.Width(), r.Height());
  obj->ResizeCanvas(r.Width(), r.Height());
  // r is relative to the dialog, so the canvas's left and top are added, and half the size turns
  // the corner into a centre. The halves are whole numbers: a width of 15 adds 7.
  obj->MoveTo(backgroundCanvas_->GetLeft() + r.left + r.Width() / 2,
              backgroundCanvas_->GetTop() + r.top + r.Height() / 2);
}

void DialogBase::Redraw() {
  if (!backgroundCanvas_ || !titleCanvas_) return;
  const Rect& whole = dest_[kSliceWhole];
  // The background is resized before anything is placed, because PlaceOnSlice measures from its
  // left and top edges.
  backgroundCanvas_->Resize(whole.Width(), whole.Height());
  backgroundCanvas_->ResizeCanvas(whole.Width(), whole.Height());
  const Rect& client = dest_[kSliceCentre];
  if (clientObject_) PlaceOnSlice(clientObject_, client);
  PlaceOnSlice(titleCanvas_, dest_[kSliceTop]);
  DrawTitle();

  backgroundCanvas_->Clear();
  for (int i = kSliceTopLeft; i <= kSliceBottomRight; ++i) {
    if (i == kSliceCentre) continue;
    const Rect& s = source_[i];
    const Rect& d = dest_[i];
    // A frame side without a border yields slices of no width or height, which have nothing to
    // draw.
    if (s.IsEmpty() || d.IsEmpty()) continue;
    // Copying background_ keeps its other image settings; the source position is replaced rather
    // than offset, since the slices are already in image coordinates.
    ImageRef part = background_;
    part.srcX = s.left;
    part.srcY = s.top;
    part.width = s.Width();
    part.height = s.Height();
    backgroundCanvas_->DrawImage(&part, d.left, d.top, d.Width(), d.Height(), 0.0, 1.0);
  }
  if (clientImage_.image) {
    if (!client.IsEmpty())
      backgroundCanvas_->DrawImage(&clientImage_, client.left, client.top, client.Width(),
                                   client.Height(), 0.0, 1.0);
  } else {
    // The fill colour is canvas state, so the previous one is put back for later drawing.
    const uint32_t back = backgroundCanvas_->GetBackColor();
    backgroundCanvas_->SetBackColor(colourKey_);
    backgroundCanvas_->FillRect(client.left, client.top, client.right, client.bottom);
    backgroundCanvas_->SetBackColor(back);
  }
  backgroundCanvas_->Refresh();
}

void DialogBase::SetClientObject(TextEntity* obj) {
  if (!backgroundCanvas_) return;
  // Passing the current object again must not destroy it. Passing null drops the old one, after
  // which GetClientCanvas makes a new canvas. A new obj is not sized or moved here; the next
  // Redraw does that.
  if (clientObject_ && clientObject_ != obj) DestroyObject(clientObject_, true);
  clientObject_ = obj;
  if (!obj) return;
  obj->SetZ(backgroundCanvas_->GetZ() + 0.01);
  if (IsVisible()) obj->Show();
  obj->Refresh();
  backgroundCanvas_->AddChild(obj, kLinkFollowAll);
}

TextEntity* DialogBase::GetClientCanvas() {
  // An existing client object is returned as it is, even one the owner supplied; before Create the
  // result is null.
  if (clientObject_ || !backgroundCanvas_) return clientObject_;
  const Rect& client = dest_[kSliceCentre];
  clientObject_ = CreateText(client.Width(), client.Height(), 0xFF00FF);
  if (!clientObject_) return nullptr;
  clientObject_->MakeTopLayer();
  clientObject_->MoveTo(backgroundCanvas_->GetLeft() + client.left + client.Width() / 2,
                        backgroundCanvas_->GetTop() + client.top + client.Height() / 2);
  clientObject_->SetZ(backgroundCanvas_->GetZ() + 0.01);
  if (IsVisible()) clientObject_->Show();
  clientObject_->Refresh();
  backgroundCanvas_->AddChild(clientObject_, kLinkFollowAll);
  return clientObject_;
}

}  // namespace engine
