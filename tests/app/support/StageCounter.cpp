/*
 * Counts stage runs by filtering the events of the three stage buttons, which are found in the
 * window by object name. Each time one of them becomes disabled, its counter goes up. Being the
 * window's child, the counter is deleted with the window.
 */
#include "support/StageCounter.h"

#include <QEvent>
#include <QPushButton>
#include <QWidget>

namespace sorrelby::test {

StageCounter::StageCounter(QWidget &window)
    : QObject(&window)
    , neuronButton(window.findChild<QPushButton *>(QStringLiteral("CreateNeuronButton")))
    , stimulusButton(window.findChild<QPushButton *>(QStringLiteral("CreateStimulusButton")))
    , psthButton(window.findChild<QPushButton *>(QStringLiteral("CalculatePeriStimulusTimeHistogramButton")))
{
    for (QObject *button : {neuronButton, stimulusButton, psthButton})
        button->installEventFilter(this);
}

bool StageCounter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::EnabledChange && !static_cast<QWidget *>(watched)->isEnabled()) {
        if (watched == neuronButton)
            ++neuron;
        else if (watched == stimulusButton)
            ++stimulus;
        else if (watched == psthButton)
            ++psth;
    }
    // Returning false passes every event on to the button, so the counter only watches.
    return false;
}

} // namespace sorrelby::test
