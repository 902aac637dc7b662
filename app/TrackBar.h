#pragma once

// A horizontal track bar with the rules the window relies on:
// - setPosition clamps into min..max and emits changed() exactly once,
//   synchronously, only when the position really changes; so do the user's
//   drags, keys and wheel turns;
// - an error of a guarded changed() handler run by setPosition is thrown on
//   by setPosition (GuardedHandler.h);
// - setMin / setMax / setFrequency clamp the position without a signal;
// - mouseUp() comes once for every release of a mouse button that was pressed
//   on the bar, after the last changed() of that drag, moved or not;
// - a tick at every position costs no more to paint than a tick per pixel
//   column, whatever the range (TickMarksOption.h).

#include <QSlider>

namespace sorrelby {

class TrackBar : public QSlider {
    Q_OBJECT

public:
    explicit TrackBar(QWidget *parent = nullptr);

    int position() const { return value(); }
    void setPosition(int position);

    int min() const { return minimum(); }
    int max() const { return maximum(); }
    void setMin(int min);
    void setMax(int max);
    // Tick spacing.
    int frequency() const { return tickInterval(); }
    void setFrequency(int frequency);

signals:
    void changed();
    void mouseUp();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::MouseButtons pressedOnBar;
};

// A value as a bar position: rounded down; a value beyond the 32-bit range,
// infinities included, goes to the nearer end of that range (the bar then
// clamps it to its own), and NaN gives 0.
int barPosition(double value);

} // namespace sorrelby
