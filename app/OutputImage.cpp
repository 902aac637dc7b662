#include "app/OutputImage.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace sorrelby {

OutputImage::OutputImage(QWidget *parent)
    : QWidget(parent)
    , canvasPen(Qt::black, 1)
{
    setMouseTracking(true);
}

void OutputImage::setPicture(const QImage &picture)
{
    shown = picture.convertToFormat(QImage::Format_RGB32);
    update();
}

QImage OutputImage::picture() const
{
    return shown.isNull() ? shown : shown.convertToFormat(QImage::Format_RGB888);
}

void OutputImage::draw(const std::function<void(QPainter &)> &drawing)
{
    if (shown.isNull())
        return;
    {
        QPainter painter(&shown);
        painter.setPen(canvasPen);
        drawing(painter);
        canvasPen = painter.pen();
    }
    update();
}

namespace {

// A pointer coordinate as a whole pixel, rounded down and kept far inside the
// int range, so that sums with the picture's size cannot overflow.
int pixelOf(qreal coordinate)
{
    constexpr double limit = 1e8;
    if (!std::isfinite(coordinate))
        return 0;
    return static_cast<int>(std::floor(std::clamp(double(coordinate), -limit, limit)));
}

} // namespace

void OutputImage::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void OutputImage::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    emit mouseMoved(event->buttons(), pixelOf(at.x()), pixelOf(at.y()));
}

void OutputImage::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    emit mouseReleased(event->button(), pixelOf(at.x()), pixelOf(at.y()));
}

void OutputImage::paintEvent(QPaintEvent *)
{
    if (shown.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, shown);
}

} // namespace sorrelby
