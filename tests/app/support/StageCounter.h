#pragma once

// Counts the runs of the three stages of a window: each stage disables its
// hidden button once per run.

#include <QObject>

class QWidget;

namespace sorrelby::test {

class StageCounter : public QObject {
public:
    explicit StageCounter(QWidget &window);

    int neuron = 0;
    int stimulus = 0;
    int psth = 0;

    void reset() { neuron = stimulus = psth = 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QObject *neuronButton;
    QObject *stimulusButton;
    QObject *psthButton;
};

} // namespace sorrelby::test
