#pragma once

// Colours of the receptive-field picture.

#include "core/Pictures.h"

namespace sorrelby {

// ON weights green, OFF weights red, with intensity 2550 x |weight| rounded
// down and capped at 255 (full intensity from |weight| 0.1 on); a weight that
// is not a number is black.
Rgb fieldColour(double weight);

// The edge of the field: every pixel whose distance from the centre lies
// within one pixel of the field's radius.
inline constexpr Rgb FieldEdgeColour{0, 0, 255};

} // namespace sorrelby
