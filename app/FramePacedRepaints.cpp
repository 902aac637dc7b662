#include "app/FramePacedRepaints.h"

#include "app/OutputImage.h"

#include <QProgressBar>

#include <chrono>
#include <exception>
#include <utility>

namespace sorrelby {

namespace {

constexpr std::chrono::nanoseconds frameTime{1'000'000'000 / 60};

std::chrono::nanoseconds elapsed(const QElapsedTimer &timer)
{
    return std::chrono::nanoseconds(timer.nsecsElapsed());
}

} // namespace

FramePacedRepaints::FramePacedRepaints(OutputImage &picture, QProgressBar &progress)
    : picture(picture)
    , progress(progress)
{
    picture.setRepaintsHeld(true);
    pendingFrame.setSingleShot(true);
    pendingFrame.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pendingFrame, &QTimer::timeout, [this] { showFrame(Paint::Later); });
}

FramePacedRepaints::~FramePacedRepaints()
{
    // Painting at once costs a pass of its own; the normal end leaves it to
    // the pass that paints the rest of what the command changed.
    showFrame(std::uncaught_exceptions() > 0 ? Paint::Now : Paint::Later);
    picture.setRepaintsHeld(false);
}

void FramePacedRepaints::setProgress(int value)
{
    if (progress.value() == value)
        return;
    // With its updates off, the bar neither repaints nor asks for a repaint;
    // turning them on again at the frame asks for one.
    progress.setUpdatesEnabled(false);
    progressHeld = true;
    progress.setValue(value);
}

void FramePacedRepaints::stepDone()
{
    if (!sinceFrame.isValid() || elapsed(sinceFrame) >= frameTime) {
        showFrame(Paint::Later);
        return;
    }
    if (!pendingFrame.isActive()) {
        const auto left = frameTime - elapsed(sinceFrame);
        pendingFrame.start(std::chrono::ceil<std::chrono::milliseconds>(left));
    }
}

void FramePacedRepaints::showFrame(Paint when)
{
    pendingFrame.stop();
    sinceFrame.start();
    if (when == Paint::Now) {
        picture.repaintHeldNow();
    } else {
        picture.setRepaintsHeld(false);
        picture.setRepaintsHeld(true);
    }
    if (!std::exchange(progressHeld, false))
        return;
    progress.setUpdatesEnabled(true);
    if (when == Paint::Now)
        progress.repaint();
}

} // namespace sorrelby
