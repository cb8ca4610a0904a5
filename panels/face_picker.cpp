/*
 * Paints a paged grid of face thumbnails on one canvas and turns pointer input over it into a
 * highlight, an animated preview and a command to the side bar. Create builds the grid, the
 * highlight and the page buttons, and DrawPage repaints them from faces_ and page_; AddFace draws
 * nothing, so a DrawPage has to follow it. HandleEvent converts pointer events to coordinates
 * relative to the picker, and CellAt maps those to a cell and face index for both hovering and
 * clicking. The preview is made at the first hover over a face and reused afterwards.
 */
#include "panels/face_picker.h"

#include "engine/core/event.h"
#include "engine/core/event_codes.h"
#include "engine/core/rect.h"
#include "engine/graphics/image.h"
#include "engine/objects/button.h"
#include "engine/objects/entity.h"
#include "engine/objects/picture_entity.h"
#include "engine/objects/text_entity.h"
#include "framework/frame_commands.h"
#include "panels/system_bar_commands.h"

using namespace engine;

namespace {
constexpr uint32_t kColourKey = 0xFF00FF;  // the engine's see-through colour
}  // namespace

namespace {

// Canvases that follow the grid in everything but a scaling and its forced visibility.
constexpr uint32_t kGridPartLinks = kLinkFollowAllButScale & ~(LINK_ALWAYS_SHOW | LINK_ALWAYS_HIDE);
// The preview frame also follows the grid when it is forced hidden.
constexpr uint32_t kPreviewFrameLinks = kGridPartLinks | LINK_ALWAYS_HIDE;
constexpr uint32_t kGridLineColour = 0xE1E1E1;
constexpr uint32_t kHighlightColour = 0xFF0000;
// Frame and face are moved to the same centre, so the 48-pixel face leaves 8 pixels of the
// 64-pixel canvas free on each side.
constexpr int kPreviewCanvas = 64;
constexpr int kPreviewFace = 48;

}  // namespace

void CFacePicker::Create(int32_t columns, int32_t rows, int32_t cell, int32_t gap) {
  // Once grid_ exists a further call does nothing, so the parts are not made twice; SetGrid
  // changes the geometry later.
  if (columns <= 0 || rows <= 0 || grid_) return;
  // The gap lies on both sides of a cell: cell 32 and gap 2 give a pitch of 36, so five columns
  // are 180 pixels wide.
  const int32_t pitch = cell + 2 * gap;
  if (pitch <= 0) return;
  grid_ = CreateText(columns * pitch, rows * pitch, 0xFFFFFF);
  if (!grid_) return;
  highlight_ = CreateText(pitch, pitch, kColourKey);
  if (highlight_) {
    highlight_->DrawBorder(kHighlightColour, 1);
    highlight_->SetZ(grid_->GetZ() + 0.001);
    grid_->AddChild(highlight_, kGridPartLinks);
  }
  auto makeButton = [&](uint32_t code, const char* image) -> Button* {
    auto* b = static_cast<Button*>(Register(std::make_unique<Button>()));
    if (!b) return nullptr;
    // The click is addressed to the picker itself, so a page button comes back through HandleEvent
    // as a page event.
    EngineEvent click{GetId(), code, 0, 0};
    ImageRef ref;
    GetImageRef(&ref, image, 0);
    b->Create(&ref, &click, 0, STYLE_PIXEL_HIT);
    // Depths above the grid: highlight up to 0.1, buttons 0.2, preview frame 0.25, preview face
    // 0.3. Keep this order, or the highlight covers the buttons and the buttons cover the preview.
    b->SetZ(grid_->GetZ() + 0.2);
    b->RemoveStyle(STYLE_PIXEL_HIT);
    grid_->AddChild(b, kLinkFollowAllButScale);
    return b;
  };
  previous_ = makeButton(kEventFacePagePrevious, kPreviousPageImage);
  next_ = makeButton(kEventFacePageNext, kNextPageImage);
  SetBody(grid_, kLinkFollowAll);
  MakeTopLayer();
  for (uint32_t code : {kInputMove, kInputEnter, kInputLeave, kInputLDown, kInputRDown})
    SubscribeSelf(code);
  columns_ = columns;
  rows_ = rows;
  cell_ = cell;
  gap_ = gap;
  // This needs columns_ and rows_ stored first. A grid of two cells has room for the page buttons
  // alone, so the picker is hidden.
  if (FacesPerPage() <= 0) {
    pageCount_ = 0;
    Hide();
  }
}

void CFacePicker::AddFace(const char* name, const char* tag, int32_t code) {
  // A null name or tag is stored as an empty string. The page count also waits for the next
  // DrawPage.
  faces_.push_back(FaceEntry{name ? name : "", tag ? tag : "", code});
}

void CFacePicker::UpdatePageCount() {
  const int32_t per = FacesPerPage();
  // A 5 x 4 grid holds 18 faces, so 50 faces give 50 / 18 + 1 = 3 pages. An empty list still
  // counts as one page.
  pageCount_ = per > 0 ? static_cast<int32_t>(faces_.size()) / per + 1 : 0;
}

const CFacePicker::FaceEntry* CFacePicker::FaceInCell(int32_t k) const {
  const int32_t per = FacesPerPage();
  if (per <= 0 || k < 0 || k >= per) return nullptr;
  // With 18 faces per page, cell 3 of page 2 is face 39. Cells past the last face give null, as do
  // the two button cells through the range check above.
  const int64_t index = int64_t{page_} * per + k;
  return index < static_cast<int64_t>(faces_.size()) ? &faces_[static_cast<size_t>(index)]
                                                     : nullptr;
}

void CFacePicker::DrawPage() {
  if (!grid_) return;
  const int32_t pitch = GetPitch();
  const int32_t w = columns_ * pitch;
  const int32_t h = rows_ * pitch;
  grid_->Clear();
  grid_->SetTextColor(kGridLineColour, 1.0);
  for (int32_t i = 1; i < columns_; ++i) grid_->DrawLine(i * pitch, 0, i * pitch, h);
  for (int32_t j = 1; j < rows_; ++j) grid_->DrawLine(0, j * pitch, w, j * pitch);
  // Counted before the buttons are placed, because the next button is enabled against pageCount_
  // and faces may have been added since the last draw.
  UpdatePageCount();
  const int32_t n = columns_ * rows_;
  for (int32_t r = 0; r < rows_; ++r) {
    for (int32_t c = 0; c < columns_; ++c) {
      const int32_t k = columns_ * r + c;
      const double cx = GetLeft() + gap_ + c * pitch + pitch / 2;
      const double cy = GetTop() + gap_ + r * pitch + pitch / 2;
      // Cells are numbered row by row: in a 5 x 4 grid 0 to 17 hold faces, 18 the previous button
      // and 19 the next button.
      if (k < n - 2) {
        if (const FaceEntry* face = FaceInCell(k)) {
          ImageRef ref;
          // "qjfs" names the thumbnail, while the hover preview takes "qjf" plus the same name. A
          // missing thumbnail leaves its cell blank, but the cell still answers to clicks.
          GetImageRef(&ref, ("qjfs" + face->name).c_str(), 0);
          if (ref.image) grid_->DrawImage(&ref, c * pitch + gap_, r * pitch + gap_, cell_, cell_,
                                          0.0, 1.0);
        }
      } else if (k == n - 2 && previous_) {
        previous_->MoveTo(cx, cy);
        previous_->Enable(page_ != 0);
      } else if (k == n - 1 && next_) {
        next_->MoveTo(cx, cy);
        next_->Enable(page_ != pageCount_ - 1);
      }
    }
  }
  grid_->DrawBorder(0, 1);
  grid_->Refresh();
}

void CFacePicker::SetGrid(int32_t columns, int32_t rows) {
  if (!grid_ || columns <= 0 || rows <= 0) return;
  const int32_t pitch = GetPitch();
  grid_->ResizeCanvas(columns * pitch, rows * pitch);
  Resize(columns * pitch, rows * pitch);
  columns_ = columns;
  rows_ = rows;
  // The old page number belongs to the old page size and could lie past the last page of the new
  // one.
  page_ = 0;
  if (FacesPerPage() <= 0) {
    pageCount_ = 0;
    Hide();
    return;
  }
  DrawPage();
}

bool CFacePicker::CellAt(int32_t x, int32_t y, int32_t* c, int32_t* r, int32_t* k,
                         int32_t* index) const {
  const int32_t pitch = GetPitch();
  // Negative values are refused before the division, which rounds toward zero: -5 / 36 is 0 and
  // would hit the first column.
  if (pitch <= 0 || x < 0 || y < 0) return false;
  *c = x / pitch;
  *r = y / pitch;
  if (*c >= columns_ || *r >= rows_) return false;
  *k = columns_ * *r + *c;
  *index = page_ * FacesPerPage() + *k;
  return true;
}

void CFacePicker::OnMouseMove(int32_t x, int32_t y) {
  int32_t c = 0, r = 0, k = 0, index = -1;
  const bool inside = CellAt(x, y, &c, &r, &k, &index);
  if (!inside) index = -1;
  // Moves within one cell end here, so the preview animation is not restarted at every pointer
  // step.
  if (index == hovered_) return;
  hovered_ = index;
  const int32_t pitch = GetPitch();
  const double cx = GetLeft() + c * pitch + pitch / 2;
  const double cy = GetTop() + r * pitch + pitch / 2;
  // Button cells and cells past the last face give null too, and take the same path as a point
  // outside the grid.
  const FaceEntry* face = inside ? FaceInCell(k) : nullptr;
  if (!face) {
    if (highlight_) {
      if (inside) highlight_->MoveTo(cx, cy);
      highlight_->Hide();
      highlight_->Refresh();
    }
    if (preview_) CancelActionsOf(preview_->GetId());
    if (previewFrame_) {
      previewFrame_->Hide();
      previewFrame_->Refresh();
    }
    return;
  }
  if (highlight_) {
    highlight_->MoveTo(cx, cy);
    highlight_->SetZ(grid_->GetZ() + 0.1);
    highlight_->Show();
    highlight_->Refresh();
  }
  ImageRef ref;
  GetImageRef(&ref, ("qjf" + face->name).c_str(), 0);
  // If the frame is made but the picture is not, preview_ stays null and later hovers stop at the
  // null check below.
  if (!previewFrame_) {
    previewFrame_ = CreateText(kPreviewCanvas, kPreviewCanvas, 0xFFFFFF);
    if (!previewFrame_) return;
    previewFrame_->SetZ(grid_->GetZ() + 0.25);
    grid_->AddChild(previewFrame_, kPreviewFrameLinks);
    preview_ = CreatePicture(&ref);
    if (!preview_) return;
    preview_->SetZ(grid_->GetZ() + 0.3);
    previewFrame_->AddChild(preview_, kLinkFollowAll);
  } else if (preview_) {
    preview_->SetImage(&ref, true);
  }
  if (!preview_) return;
  preview_->Resize(kPreviewFace, kPreviewFace);
  previewFrame_->Clear();
  previewFrame_->SetFont(12, 400, "宋体");
  previewFrame_->SetTextColor(kHighlightColour, 1.0);
  previewFrame_->DrawText(2, 2, face->tag.c_str());
  previewFrame_->DrawBorder(0, 1);
  // The preview keeps clear of the hovered cell: top right over the first three columns,
  // top left elsewhere; a picker of fewer columns uses the left column's top or bottom.
  double px, py;
  if (columns_ >= 3) {
    // With five columns and a pitch of 36, column 1 puts the preview's centre 36 pixels inside the
    // right edge, column 4 the same distance inside the left edge.
    px = c < 3 ? GetRight() - pitch : GetLeft() + pitch;
    py = GetTop() + pitch;
  } else {
    px = GetLeft() + pitch;
    py = r < 2 ? GetBottom() - pitch : GetTop() + pitch;
  }
  previewFrame_->MoveTo(px, py);
  preview_->MoveTo(px, py);
  previewFrame_->Show();
  preview_->Show();
  previewFrame_->Refresh();
  // The playback of the face shown before is stopped first, so two do not run on the same picture.
  CancelActionsOf(preview_->GetId());
  PlayFrames(preview_, 0, -1, 0, 0, nullptr);
}

void CFacePicker::HideHighlightAndGrid() {
  if (highlight_) {
    highlight_->Hide();
    highlight_->Refresh();
  }
  if (grid_) {
    grid_->Hide();
    grid_->Refresh();
  }
}

void CFacePicker::Choose(int32_t x, int32_t y, uint32_t code, uintptr_t point) {
  int32_t c = 0, r = 0, k = 0, index = 0;
  if (!CellAt(x, y, &c, &r, &k, &index)) return;
  const FaceEntry* face = FaceInCell(k);
  // A click on an empty cell or a button cell sends nothing and leaves the grid open.
  if (!face) return;
  // The tag is copied: the receiver may change the faces before it is done with it.
  const std::string tag = face->tag;
  if (Entity* bar = FindObjectByName(kSubSystemName)) {
    // The event carries a bare pointer into the local tag, valid only until HandleEvent returns; a
    // receiver that keeps the text has to copy it.
    EngineEvent ev{bar->GetId(), code, reinterpret_cast<uintptr_t>(tag.c_str()), point};
    bar->HandleEvent(&ev);
  }
  HideHighlightAndGrid();
}

void CFacePicker::OnLeftClick(int32_t x, int32_t y) {
  Choose(x, y, kCmdFaceLeftClick, clickPoint_);
}

void CFacePicker::OnRightClick(int32_t x, int32_t y) {
  Choose(x, y, kCmdFaceRightClick, clickPoint_);
}

void CFacePicker::Hide() {
  if (preview_) CancelActionsOf(preview_->GetId());
  Entity::Hide();
}

int CFacePicker::HandleEvent(const EngineEvent* ev) {
  auto point = [&](int32_t* x, int32_t* y) {
    *x = *y = -1;
    // Without an input state the point stays (-1, -1), which CellAt refuses: a move then clears
    // the hover and a click chooses nothing.
    const auto* s = reinterpret_cast<const InputState*>(ev->lparam);
    if (!s) return;
    Rect view;
    GetViewRect(&view);
    *x = s->pointerX + view.left - static_cast<int32_t>(GetLeft());
    *y = s->pointerY + view.top - static_cast<int32_t>(GetTop());
  };
  int32_t x = 0, y = 0;
  switch (ev->code) {
    case kInputMove:
      point(&x, &y);
      OnMouseMove(x, y);
      return 1;
    case kInputLeave:
      if (highlight_) {
        highlight_->Hide();
        highlight_->Refresh();
      }
      return 1;
    case kInputLDown:
      point(&x, &y);
      // Stored before the click is handled, because OnLeftClick passes clickPoint_ on to the
      // receiver.
      clickPoint_ = ev->lparam;
      OnLeftClick(x, y);
      return 1;
    case kInputRDown:
      point(&x, &y);
      clickPoint_ = ev->lparam;
      OnRightClick(x, y);
      return 1;
    case kEventFacePagePrevious:
      if (page_ > 0) --page_;
      DrawPage();
      return 1;
    case kEventFacePageNext:
      // Stops at the last page; with a page count of 0 the page does not advance either.
      if (page_ < pageCount_ - 1) ++page_;
      DrawPage();
      return 1;
    default:
      return Entity::HandleEvent(ev);
  }
}
