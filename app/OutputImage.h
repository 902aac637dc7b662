#pragma once

// The output picture: shows its own copy of a result picture at its top-left
// corner. Previews draw on that copy (canvas()), never on the result pictures;
// the next setPicture replaces whatever they drew. The pen persists from one
// drawing to the next, also across setPicture: black and 1 pixel wide until a
// drawing changes it.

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
    const QImage &picture() const { return shown; }

    // The picture being shown, for previews to draw on; call update() after
    // drawing on it directly.
    QImage &canvas() { return shown; }
    QPen &pen() { return canvasPen; }

    // Draws on the canvas with a painter that starts with the persistent pen
    // and hands its last pen back to it, then repaints.
    void draw(const std::function<void(QPainter &)> &drawing);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage shown;
    QPen canvasPen;
};

} // namespace sorrelby
