#pragma once

// The output picture and the experiment's progress bar repainted no more
// often than a 60 Hz screen shows frames, while a command that changes them
// many times a frame (the experiment's sweep) runs.
//
// Between two frames both widgets take every change (the bar's value at once,
// the picture's pixels at once or, for a preview, as soon as anything looks
// at them) but ask for no repaint. At a frame, whatever
// changed since the last one is handed to the next pass of the event loop to
// repaint. A frame comes at the first step after its time has come, or, when
// no step comes (the event loop held elsewhere between two steps), from a
// timer. Before any box or file dialog opens (BeforeEveryBox), whatever is
// held is painted at once: the box may stay open for long. The end of the
// scope, however the command ends, hands over whatever is still held, so the
// last state is always painted; at once when an error ends the command, since
// the error's box comes next.

#include "app/UserDialogs.h"

#include <QElapsedTimer>
#include <QTimer>

class QProgressBar;

namespace sorrelby {

class OutputImage;

class FramePacedRepaints {
public:
    FramePacedRepaints(OutputImage &picture, QProgressBar &progress);
    ~FramePacedRepaints();

    FramePacedRepaints(const FramePacedRepaints &) = delete;
    FramePacedRepaints &operator=(const FramePacedRepaints &) = delete;

    // The bar takes the value now and is repainted at the next frame. A
    // progress bar would repaint itself at once otherwise.
    void setProgress(int value);

    // Called once per step, before the step's pass of the event loop: a frame
    // whose time has come lets that pass repaint what changed.
    void stepDone();

private:
    enum class Paint {
        Later,  // by the next pass of the event loop
        Now,
    };
    void showFrame(Paint when);

    OutputImage &picture;
    QProgressBar &progress;
    bool progressHeld = false;
    QElapsedTimer sinceFrame;  // invalid until the first frame
    QTimer pendingFrame;
    BeforeEveryBox beforeBox{[this] { showFrame(Paint::Now); }};
};

} // namespace sorrelby
