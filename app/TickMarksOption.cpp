#include "app/TickMarksOption.h"

#include <QStyle>

namespace sorrelby {

QStyleOptionSlider tickMarksOption(const QStyleOptionSlider &bar, int handleLength)
{
    QStyleOptionSlider ticks = bar;
    ticks.subControls = QStyle::SC_SliderTickmarks;
    if (bar.tickInterval != 1)
        return ticks;

    const bool horizontal = bar.orientation == Qt::Horizontal;
    const int span = (horizontal ? bar.rect.width() : bar.rect.height()) - handleLength;
    const long long positions = (long long)bar.maximum - bar.minimum;
    ticks.minimum = 0;
    if (positions <= span) {
        // The style places a position by its distance from min alone.
        ticks.maximum = int(positions);
        return ticks;
    }

    // Next positions lie at most a column apart, so their ticks fill every
    // column from the one end's, always column 0, to the other end's.
    const int lastColumn = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.maximum, span);
    ticks.maximum = lastColumn;
    if (horizontal)
        ticks.rect.setWidth(lastColumn + handleLength);
    else
        ticks.rect.setHeight(lastColumn + handleLength);
    return ticks;
}

} // namespace sorrelby
