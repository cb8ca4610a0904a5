/*
 * Destroying a list walks its chain, saving each next link before the record's block returns to
 * the pool.
 */
#include "engine/core/draw_list.h"

namespace engine {

DrawList::~DrawList() {
  DrawRecord* r = first;
  while (r) {
    DrawRecord* next = r->next;
    r->~DrawRecord();
    if (pool) pool->Free(r);
    r = next;
  }
}

size_t DrawList::RecordCount() const {
  size_t n = 0;
  for (const DrawRecord* r = first; r; r = r->next) ++n;
  return n;
}

}  // namespace engine
