// The arithmetic of the scroll bar: how long its thumb is and where it sits for a position,
// page and total, and which position a drag of the thumb or a press on the track asks for.
// Every length runs along the bar: top to bottom for a vertical bar, left to right for a
// horizontal one. The widget applies these to its track and thumb.
#pragma once

#include <cstdint>
#include <optional>

namespace engine {

// Shortest thumb unless the owner sets another.
inline constexpr double kDefaultMinThumbLength = 15.0;

// The thumb's length for a track of trackLength showing page of total units: the page's share
// of the track, never below minLength. total must not be 0 (a bar with total 0 is not laid out).
double ScrollThumbLength(double trackLength, double page, double total, double minLength);

// The thumb's centre along the bar for a track from start to end. The thumb keeps one pixel
// off the start and may touch the end; with nothing to scroll (page == total) it sits against
// the end.
double ScrollThumbCentre(double start, double end, double thumbLength, double position, double page,
                         double total);

// The position asked for by dragging the thumb (whose start edge is thumbStart) by delta while
// the pointer is at pointer; nothing while the pointer is outside the track's span. The result
// lies in [0, total - page].
std::optional<double> ScrollDragPosition(double start, double end, double thumbStart,
                                         double thumbLength, double pointer, double delta,
                                         double page, double total);

// The position asked for by a press on the track at pointer: the pressed fraction of the total,
// in whole units, at most total - page (truncated) and at least 0. A track of no length gives 0.
double ScrollPressPosition(double start, double length, double pointer, double page, double total);

// The bar's whole length with its arrows (0 for a missing one), each partial sum truncated.
int32_t ScrollTotalLength(double trackLength, double arrowALength, double arrowBLength);

// The track's length when the whole bar with its arrows is resized to barLength, each step
// truncated. Not above 0 means the bar is too short for its arrows and the track stays as it is.
int32_t ScrollTrackLength(double barLength, double arrowALength, double arrowBLength);

}  // namespace engine
