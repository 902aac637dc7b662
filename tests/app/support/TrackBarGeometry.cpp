/*
 * Finds the handle by filling a slider style option from the bar's own state and asking the bar's
 * style for the handle's sub-control, so the rectangle follows the current style, orientation,
 * range and position.
 */
#include "support/TrackBarGeometry.h"

#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

namespace sorrelby::test {

QRect handleRect(const QSlider &bar)
{
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    // sliderPosition, not only value, decides where the handle is drawn while it is being dragged.
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.tickPosition = bar.tickPosition();
    option.tickInterval = bar.tickInterval();
    option.upsideDown = bar.invertedAppearance();
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    return bar.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &bar);
}

} // namespace sorrelby::test
