#include "app/OutputImage.h"

#include <QPainter>

namespace sorrelby {

OutputImage::OutputImage(QWidget *parent)
    : QWidget(parent)
    , canvasPen(Qt::black, 1)
{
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

void OutputImage::paintEvent(QPaintEvent *)
{
    if (shown.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, shown);
}

} // namespace sorrelby
