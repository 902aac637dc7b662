#pragma once

// Where a track bar's handle is drawn, for pointing the mouse at the handle or
// at the groove beside it.

#include <QRect>

class QSlider;

namespace sorrelby::test {

QRect handleRect(const QSlider &bar);

} // namespace sorrelby::test
