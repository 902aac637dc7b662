#pragma once

// The output picture: shows its own copy of a result picture at its top-left
// corner. Previews draw on that copy (draw()), never on the result pictures;
// the next setPicture replaces whatever they drew. The pen persists from one
// drawing to the next, also across setPicture: black and 1 pixel wide until a
// drawing changes it.
//
// Mouse moves are reported with or without a button held; while a button is
// held the picture keeps the mouse, so moves and the release beyond its edges
// still arrive, in picture pixels that then lie outside 0..width-1.

#include <QImage>
#include <QPen>
#include <QWidget>

#include <functional>

class QPainter;

namespace sorrelby {

class OutputImage : public QWidget {
    Q_OBJECT

public:
    explicit OutputImage(QWidget *parent = nullptr);

    // Copies the picture (later drawing on either side leaves the other alone).
    void setPicture(const QImage &picture);
    // What is shown, previews included, in the result pictures' format.
    QImage picture() const;

    // Any drawing put off (drawPreview) is done first.
    QPen &pen();

    // Draws on the canvas with a painter that starts with the persistent pen
    // and hands its last pen back to it, then repaints.
    void draw(const std::function<void(QPainter &)> &drawing);
    // The same for a drawing that stays within `bounds` (picture pixels):
    // only that part is repainted, and only that part is copied back when the
    // same picture is shown again.
    void draw(const std::function<void(QPainter &)> &drawing, const QRect &bounds);
    // The same for a preview that leaves the pen as it found it. While
    // repaints are held it is put off until the picture is painted, read or
    // drawn on, or its pen is asked for, and is dropped when the next
    // setPicture comes first: the experiment draws a preview at every step,
    // many per frame.
    void drawPreview(std::function<void(QPainter &)> drawing, const QRect &bounds);

    // While repaints are held, showing a picture and drawing change the
    // pixels (drawPreview: as soon as they are looked at) but ask for no
    // repaint; the parts they changed are collected. Ending the hold asks for
    // one repaint of all of them. A repaint that the window system asks for
    // meanwhile shows the pixels as they are.
    void setRepaintsHeld(bool held);
    // Paints the collected parts at once; the hold goes on.
    void repaintHeldNow();

signals:
    // x, y: the pointer's pixel, rounded down; buttons: those held.
    void mouseMoved(Qt::MouseButtons buttons, int x, int y);
    // button: the one released.
    void mouseReleased(Qt::MouseButton button, int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    // A press does nothing but keep the mouse on the picture until the release.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void requestRepaint(const QRect &part);
    void paintOnCanvas(const std::function<void(QPainter &)> &drawing, const QRect &bounds);
    // Does the preview put off, if any: from then on it is part of what the
    // picture holds, also for a reader of the const picture().
    void drawPendingPreview() const;

    // Kept as 32-bit pixels, the format the screen is painted from: the copy
    // costs no more than a plain one, and every repaint and preview during
    // the experiment's steps is several times cheaper than from 24 bits.
    mutable QImage shown;
    QPen canvasPen;
    // The picture last shown, as it was given, in the format of `shown`, so
    // that showing it again (as every preview does) costs no conversion; its
    // cacheKey changes whenever the picture is written. And the part of
    // `shown` drawn on since (all of it when not known).
    QImage background;
    qint64 backgroundKey = 0;
    mutable QRect drawnSince;
    mutable std::function<void(QPainter &)> pendingPreview;
    QRect pendingBounds;
    bool repaintsHeld = false;
    QRect heldRepaint;
};

} // namespace sorrelby
