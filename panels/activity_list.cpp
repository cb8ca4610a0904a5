/*
 * Sets up the icon strip; a 60 by 60 box gets a 61 by 61 drag canvas.
 */
#include "panels/activity_list.h"

void CActivityList::Create(int32_t width, int32_t height, bool horizontal) {
  CreateStrip(width, height, horizontal, width + 1, height + 1, kIconSpacing);
}
