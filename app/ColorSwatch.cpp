/*
 * Draws one rectangle filled and outlined in the stored colour; setColor schedules a repaint.
 */
#include "app/ColorSwatch.h"

#include <QPainter>

namespace sorrelby {

ColorSwatch::ColorSwatch(QWidget *parent)
    : QWidget(parent)
{
}

void ColorSwatch::setColor(const QColor &color)
{
    fill = color;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(fill, 1));
    painter.setBrush(fill);
    // Inset by one pixel so the outline stays inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace sorrelby
