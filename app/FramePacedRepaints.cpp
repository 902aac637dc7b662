#include "app/FramePacedRepaints.h"

#include "app/OutputImage.h"

#include <QProgressBar>

#include <chrono>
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
    QObject::connect(&pendingFrame, &QTimer::timeout, [this] { showFrame(); });
}

FramePacedRepaints::~FramePacedRepaints()
{
    picture.setRepaintsHeld(false);
    if (progressHeld)
        progress.setUpdatesEnabled(true);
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
        showFrame();
        return;
    }
    if (!pendingFrame.isActive()) {
        const auto left = frameTime - elapsed(sinceFrame);
        pendingFrame.start(std::chrono::ceil<std::chrono::milliseconds>(left));
    }
}

void FramePacedRepaints::showFrame()
{
    pendingFrame.stop();
    sinceFrame.start();
    picture.setRepaintsHeld(false);
    picture.setRepaintsHeld(true);
    if (std::exchange(progressHeld, false))
        progress.setUpdatesEnabled(true);
}

} // namespace sorrelby
