#include "app/TrackBar.h"

#include "app/GuardedHandler.h"
#include "app/TickMarksOption.h"
#include "core/NumberText.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>

#include <cmath>
#include <limits>

namespace sorrelby {

TrackBar::TrackBar(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    // QSlider emits valueChanged once per real change, from code and from the user.
    connect(this, &QSlider::valueChanged, this, &TrackBar::changed);
}

// A change handler that fails abandons the code that moved the bar, as if the
// handler had been called directly.
void TrackBar::setPosition(int position)
{
    setValue(position);
    throwIfHandlerFailed();
}

// QSlider announces the clamp of a range change as a value change; the
// window must not see one.
void TrackBar::setMin(int min)
{
    const QSignalBlocker blocker(this);
    setMinimum(min);
}

void TrackBar::setMax(int max)
{
    const QSignalBlocker blocker(this);
    setMaximum(max);
}

void TrackBar::setFrequency(int frequency)
{
    const QSignalBlocker blocker(this);
    setTickInterval(frequency);
}

void TrackBar::mousePressEvent(QMouseEvent *event)
{
    QSlider::mousePressEvent(event);
    pressedOnBar |= event->button();
    // Keep the press, whatever button it was, so that its release comes back here.
    event->accept();
}

void TrackBar::mouseReleaseEvent(QMouseEvent *event)
{
    QSlider::mouseReleaseEvent(event);
    if (pressedOnBar & event->button()) {
        pressedOnBar &= ~event->button();
        event->accept();
        emit mouseUp();
    }
}

// As QSlider paints, in the style's order, with the tick marks as
// TickMarksOption.h hands them to the style.
void TrackBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
    if (tickPosition() != NoTicks) {
        const int handleLength = style()->pixelMetric(QStyle::PM_SliderLength, &option, this);
        const QStyleOptionSlider ticks = tickMarksOption(option, handleLength);
        style()->drawComplexControl(QStyle::CC_Slider, &ticks, &painter, this);
    }
    option.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

int barPosition(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0)
        return std::numeric_limits<int>::max();
    if (value < -2147483648.0)
        return std::numeric_limits<int>::min();
    return floorToInt(value);
}

} // namespace sorrelby
