// The paged grid of chat faces that the face button opens above the input bar. Hovering a cell
// shows the face enlarged and animated with its code; a left click hands the face to the side
// bar to send (or insert), a right click to insert. The last two cells of a page are the page
// buttons, so a page of columns x rows cells shows columns x rows - 2 faces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/objects/control_base.h"

namespace engine {
class Button;
class PictureEntity;
class TextEntity;
}  // namespace engine

class CFacePicker : public engine::ControlBase {
 public:
  static constexpr const char* kPreviousPageImage = "qjf向前翻页";
  static constexpr const char* kNextPageImage = "qjf向后翻页";

  struct FaceEntry {
    std::string name;
    std::string tag;  // "#" + name
    int32_t code = 0;
  };

  void Hide() override;
  int HandleEvent(const engine::EngineEvent* ev) override;

  void Create(int32_t columns, int32_t rows, int32_t cell, int32_t gap);
  void AddFace(const char* name, const char* tag, int32_t code);
  void DrawPage();
  void SetGrid(int32_t columns, int32_t rows);
  // Points relative to the picker's top-left corner.
  void OnMouseMove(int32_t x, int32_t y);
  void OnLeftClick(int32_t x, int32_t y);
  void OnRightClick(int32_t x, int32_t y);

  int32_t GetPage() const { return page_; }
  int32_t GetPageCount() const { return pageCount_; }
  int32_t GetPitch() const { return cell_ + 2 * gap_; }
  int32_t FacesPerPage() const { return columns_ * rows_ - 2; }
  const std::vector<FaceEntry>& Faces() const { return faces_; }
  // The face shown in cell k of the current page, or null.
  const FaceEntry* FaceInCell(int32_t k) const;
  engine::TextEntity* GetGrid() const { return grid_; }
  engine::TextEntity* GetHighlight() const { return highlight_; }
  engine::TextEntity* GetPreviewFrame() const { return previewFrame_; }
  engine::PictureEntity* GetPreviewPicture() const { return preview_; }
  engine::Button* GetPreviousButton() const { return previous_; }
  engine::Button* GetNextButton() const { return next_; }

 private:
  void UpdatePageCount();
  // The cell under a point, its index on the page (k) and the face index; false outside.
  bool CellAt(int32_t x, int32_t y, int32_t* c, int32_t* r, int32_t* k, int32_t* index) const;
  void Choose(int32_t x, int32_t y, uint32_t code, uintptr_t point);
  void HideHighlightAndGrid();

  engine::TextEntity* grid_ = nullptr;
  engine::TextEntity* highlight_ = nullptr;
  engine::PictureEntity* preview_ = nullptr;
  engine::TextEntity* previewFrame_ = nullptr;
  engine::Button* previous_ = nullptr;
  engine::Button* next_ = nullptr;
  int32_t page_ = 0;
  int32_t pageCount_ = 0;
  int32_t hovered_ = -1;
  int32_t columns_ = 0;
  int32_t rows_ = 0;
  int32_t cell_ = 32;
  int32_t gap_ = 0;
  uintptr_t clickPoint_ = 0;
  std::vector<FaceEntry> faces_;
};
