#pragma once

// A legend swatch: a square filled with one colour, outlined in the same colour.

#include <QColor>
#include <QWidget>

namespace sorrelby {

class ColorSwatch : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)

public:
    explicit ColorSwatch(QWidget *parent = nullptr);

    QColor color() const { return fill; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor fill = Qt::white;
};

} // namespace sorrelby
