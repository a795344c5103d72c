// The show's music, composed in code: synthesized drums, bass, pads, a
// lead and plucks, in sections whose changes fall on the orders where the
// scenes start.
#pragma once

#include "writers/xm_writer.h"

namespace tk::showgen {

constexpr int SONG_ORDERS = 80;
constexpr int SONG_SPEED = 6;    // ticks a row
constexpr int SONG_BPM = 180;    // 2.5 / 180 s a tick
constexpr int ROWS = 64;

// Seconds from the start of the music to the moment the show's wait for
// (order, row) returns: the row field counts from 1, as the player reports.
double seconds_at(int order, int row);
double row_seconds();

xm::Module compose();

}  // namespace tk::showgen
