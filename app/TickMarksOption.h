#pragma once

// How a bar's tick marks are handed to the style. A style draws one line per
// tick, in the pixel column of its position, so a bar with a tick at every
// position would have it draw up to four billion lines over a few hundred
// columns. With more positions than columns, such a bar is drawn as the style
// draws a bar with one position per column over the same columns: every
// column from min's to max's, min's and max's with their longer ticks, as
// many lines as columns. With fewer, its positions are handed over counted
// from 0, so that the style's loop, which runs to max + 1, also draws a bar
// whose max is the largest int. Bars with wider tick spacing go as they are.

#include <QStyleOptionSlider>

namespace sorrelby {

// The option with which the style draws the tick marks, and nothing else, of
// a bar that paints with `bar`; `handleLength` is the style's PM_SliderLength.
QStyleOptionSlider tickMarksOption(const QStyleOptionSlider &bar, int handleLength);

} // namespace sorrelby
