#include "engine/objects/scroll_bar.h"

#include <cmath>

namespace engine {

double ScrollThumbLength(double trackLength, double page, double total, double minLength) {
  if (total == 0) return minLength;
  const double len = trackLength * page / total;
  return len < minLength ? minLength : len;
}

double ScrollThumbCentre(double start, double end, double thumbLength, double position, double page,
                         double total) {
  const double range = total - page;
  const double half = thumbLength / 2;
  double c =
      range == 0 ? end - half : start + (end - start - thumbLength) * position / range + half;
  if (start + 1.0 > c - half) c = start + half + 1.0;
  if (end < c + half) c = end - half;
  return c;
}

std::optional<double> ScrollDragPosition(double start, double end, double thumbStart,
                                         double thumbLength, double pointer, double delta,
                                         double page, double total) {
  if (!(start <= pointer && pointer <= end)) return std::nullopt;
  const double range = total - page;
  const double dividend = (thumbStart + delta - start) * range;
  const double divisor = end - start - thumbLength;
  double p;
  if (divisor == 0)
    p = dividend <= 0 ? 0 : range;
  else
    p = dividend / divisor;
  if (p < 0) p = 0;
  if (p > range) p = range;
  return p;
}

double ScrollPressPosition(double start, double length, double pointer, double page, double total) {
  if (!(length > 0)) return 0;
  const double raw = (pointer - start) * total / length;
  if (!std::isfinite(raw) || raw < 0) return 0;
  const double p = std::trunc(raw);
  const double range = total - page;
  return p > range ? std::trunc(range) : p;
}

namespace {

// Truncation toward zero that stays defined for lengths outside the 32-bit range.
int32_t Truncate(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

int32_t ScrollTotalLength(double trackLength, double arrowALength, double arrowBLength) {
  int32_t t = Truncate(trackLength);
  t = Truncate(t + arrowALength);
  return Truncate(t + arrowBLength);
}

int32_t ScrollTrackLength(double barLength, double arrowALength, double arrowBLength) {
  int32_t t = Truncate(barLength);
  t = Truncate(t - arrowALength);
  return Truncate(t - arrowBLength);
}

}  // namespace engine
