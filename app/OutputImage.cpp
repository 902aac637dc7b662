/*
 * Shows a 32-bit copy of a result picture and lets previews draw on that copy. background keeps
 * the picture as given and drawnSince the part of the copy drawn on since, so that showing the
 * same picture again only copies that part back. Every reader or drawer first performs a preview
 * put off by drawPreview, and while repaints are held every repaint request is gathered in
 * heldRepaint until the hold ends or repaintHeldNow paints it.
 */
#include "app/OutputImage.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <utility>

namespace sorrelby {

OutputImage::OutputImage(QWidget *parent)
    : QWidget(parent)
    , canvasPen(Qt::black, 1)
{
    setMouseTracking(true);
}

void OutputImage::setPicture(const QImage &picture)
{
    // A preview not yet drawn would be covered at once.
    pendingPreview = nullptr;
    // The fast path needs the same picture, unwritten since (equal cacheKey), and a copy whose
    // size and format match, so that the row copy below stays inside both images; a null picture
    // always takes the full path.
    const bool again = !picture.isNull() && picture.cacheKey() == backgroundKey && !background.isNull()
                       && shown.size() == background.size() && shown.format() == background.format();
    if (!again) {
        background = picture.convertToFormat(QImage::Format_RGB32);
        backgroundKey = picture.isNull() ? 0 : picture.cacheKey();
        // A deep copy: drawing on shown must leave background intact for the restore.
        shown = background.copy();
        drawnSince = QRect();
        requestRepaint(rect());
        return;
    }
    // Only what was drawn since comes back from the kept copy.
    const QRect restored = drawnSince.intersected(background.rect());
    // 4 bytes per RGB32 pixel: a restored part 10 pixels wide at x = 5 copies 40 bytes from byte
    // 20 of each row. An empty drawnSince copies nothing.
    const auto rowBytes = std::size_t(restored.width()) * 4;
    for (int y = restored.top(); y <= restored.bottom(); ++y)
        std::memcpy(shown.scanLine(y) + 4 * restored.left(), background.constScanLine(y) + 4 * restored.left(),
                    rowBytes);
    drawnSince = QRect();
    requestRepaint(restored);
}

QImage OutputImage::picture() const
{
    drawPendingPreview();
    return shown.isNull() ? shown : shown.convertToFormat(QImage::Format_RGB888);
}

void OutputImage::draw(const std::function<void(QPainter &)> &drawing)
{
    draw(drawing, shown.rect());
}

void OutputImage::draw(const std::function<void(QPainter &)> &drawing, const QRect &bounds)
{
    drawPendingPreview();
    paintOnCanvas(drawing, bounds);
}

void OutputImage::drawPreview(std::function<void(QPainter &)> drawing, const QRect &bounds)
{
    drawPendingPreview();
    if (!repaintsHeld) {
        paintOnCanvas(drawing, bounds);
        return;
    }
    if (shown.isNull())
        return;
    pendingPreview = std::move(drawing);
    pendingBounds = bounds.intersected(shown.rect());
    requestRepaint(pendingBounds);
}

QPen &OutputImage::pen()
{
    drawPendingPreview();
    return canvasPen;
}

void OutputImage::paintOnCanvas(const std::function<void(QPainter &)> &drawing, const QRect &bounds)
{
    if (shown.isNull())
        return;
    {
        QPainter painter(&shown);
        painter.setPen(canvasPen);
        drawing(painter);
        // The painter's last pen becomes the persistent pen for the next drawing.
        canvasPen = painter.pen();
    }
    const QRect changed = bounds.intersected(shown.rect());
    // united gives the bounding rectangle, so the part restored later may be larger than what was
    // drawn.
    drawnSince = drawnSince.united(changed);
    requestRepaint(changed);
}

void OutputImage::drawPendingPreview() const
{
    if (!pendingPreview)
        return;
    // Cleared before the call so the preview is drawn once; its pen is not kept.
    const auto drawing = std::exchange(pendingPreview, nullptr);
    {
        QPainter painter(&shown);
        painter.setPen(canvasPen);
        drawing(painter);
    }
    drawnSince = drawnSince.united(pendingBounds);
}

void OutputImage::setRepaintsHeld(bool held)
{
    drawPendingPreview();
    repaintsHeld = held;
    if (held || heldRepaint.isEmpty())
        return;
    update(heldRepaint);
    heldRepaint = QRect();
}

void OutputImage::repaintHeldNow()
{
    drawPendingPreview();
    // repaint paints at once, where update only schedules a paint.
    if (!heldRepaint.isEmpty())
        repaint(std::exchange(heldRepaint, QRect()));
}

void OutputImage::requestRepaint(const QRect &part)
{
    if (repaintsHeld)
        heldRepaint = heldRepaint.united(part);
    else
        update(part);
}

namespace {

// A pointer coordinate as a whole pixel, rounded down and kept far inside the
// int range, so that sums with the picture's size cannot overflow.
int pixelOf(qreal coordinate)
{
    constexpr double limit = 1e8;
    if (!std::isfinite(coordinate))
        return 0;
    // Example: 3.7 gives 3, -0.5 gives -1, NaN gives 0.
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
    drawPendingPreview();
    if (shown.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, shown);
}

} // namespace sorrelby
