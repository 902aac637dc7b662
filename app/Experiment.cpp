// The variable-radius experiment as the window runs it: a centred stimulus
// grows by one pixel per step while the event loop runs between the steps, so
// that the window stays usable and Stop can end the sweep.

#include "app/MainWindow.h"

#include "app/FramePacedRepaints.h"
#include "app/OutputImage.h"
#include "app/ParamEdit.h"
#include "app/StringGrid.h"
#include "app/TrackBar.h"
#include "core/Experiment.h"
#include "core/Simulation.h"

#include "ui_mainwindow.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace sorrelby {

namespace {

// The controls that a run switches, in the order in which it switches them.
struct ExperimentControls {
    QWidget *resetButton;
    QWidget *runButton;
    QWidget *stopButton;  // the only one enabled while the run goes on
    QWidget *beginBar;
    QWidget *endBar;
    QWidget *beginEdit;
    QWidget *endEdit;
};

// A run from its start to its return to idle. Leaving the scope, however the
// run ends (the sweep done or stopped, an error in a step, a close during the
// run), draws PSTHs again, drops any stop request, switches the controls back
// and shows the default cursor, in that order.
class ExperimentRunScope {
public:
    ExperimentRunScope(Simulation &sim, QWidget &window, const ExperimentControls &controls, bool &running)
        : sim(sim)
        , window(window)
        , controls(controls)
        , running(running)
    {
        running = true;
        switchControls(true);
        window.setCursor(Qt::WaitCursor);
    }

    ~ExperimentRunScope()
    {
        endExperiment(sim);
        switchControls(false);
        window.unsetCursor();
        running = false;
    }

    ExperimentRunScope(const ExperimentRunScope &) = delete;
    ExperimentRunScope &operator=(const ExperimentRunScope &) = delete;

private:
    void switchControls(bool run)
    {
        controls.resetButton->setEnabled(!run);
        controls.runButton->setEnabled(!run);
        controls.stopButton->setEnabled(run);
        controls.beginBar->setEnabled(!run);
        controls.endBar->setEnabled(!run);
        controls.beginEdit->setEnabled(!run);
        controls.endEdit->setEnabled(!run);
    }

    Simulation &sim;
    QWidget &window;
    const ExperimentControls controls;
    bool &running;
};

// The progress bar runs from 0 to 100; a field radius changed during the run
// can put a step's share outside that range.
int progressPercent(const Simulation &sim, int radiusPosition)
{
    return std::clamp(experimentProgress(sim, radiusPosition), 0, 100);
}

} // namespace

void TTamsellMainForm::attachExperimentHandlers()
{
    connect(ui->CircularStimulusOfVariableRadiusExperimentButton, &QPushButton::clicked, this,
            guarded(&TTamsellMainForm::CircularStimulusOfVariableRadiusExperimentButtonClick));
    connect(ui->StopCircularStimulusOfVariableRadiusExperimentButton, &QPushButton::clicked, this,
            guarded(&TTamsellMainForm::StopCircularStimulusOfVariableRadiusExperimentButtonClick));
}

// A close that came during the run was put off until now, when nothing of the
// run is in use any more. When the run fails, the error abandons that close as
// it abandons the rest of the command: the window stays open.
void TTamsellMainForm::CircularStimulusOfVariableRadiusExperimentButtonClick()
{
    try {
        runVariableRadiusExperiment();
    } catch (...) {
        closeRequestedDuringExperiment = false;
        throw;
    }
    if (std::exchange(closeRequestedDuringExperiment, false))
        close();
}

void TTamsellMainForm::StopCircularStimulusOfVariableRadiusExperimentButtonClick()
{
    sim.StopExperimentRequested = true;
}

bool TTamsellMainForm::closeWaitsForExperiment()
{
    if (!experimentRunning)
        return false;
    closeRequestedDuringExperiment = true;
    sim.StopExperimentRequested = true;
    return true;
}

// Every handler of the window can run between two steps (the event
// processing); whatever it changes takes effect from the next step, because
// each test and each step reads the state afresh.
void TTamsellMainForm::runVariableRadiusExperiment()
{
    exchangeReversedBinRange();

    const ExperimentRunScope run(sim, *this,
                                 ExperimentControls{ui->ResetCircularExperimentButton,
                                                    ui->CircularStimulusOfVariableRadiusExperimentButton,
                                                    ui->StopCircularStimulusOfVariableRadiusExperimentButton,
                                                    ui->PSTHbeginTrackBar, ui->PSTHendTrackBar,
                                                    ui->PSTHbeginLabeledEdit, ui->PSTHendLabeledEdit},
                                 experimentRunning);
    // The output picture and the progress bar change at every step, far more
    // often than a screen shows; they are repainted once per frame, and once
    // more when the run ends, whichever way.
    FramePacedRepaints repaints(*ui->OutputImage, *ui->ExperimentProgressBar);
    beginExperiment(sim);
    ui->CircularStimulusOfVariableRadiusExperimentStringGrid->clearBody();
    repaints.setProgress(0);

    // Moving the bar runs its change handler, which sets RadiusOfStimulus and
    // draws the preview disc; a bar already at its minimum leaves the radius
    // as it is for the first step.
    TrackBar *radiusBar = ui->RadiusOfStimulusTrackBar;
    radiusBar->setPosition(radiusBar->min());

    while (experimentContinues(sim, radiusBar->position())) {
        // DrawPSTH is false: the stage stores the step's mean.
        CalculatePeriStimulusTimeHistogramButtonClick();
        repaints.setProgress(progressPercent(sim, radiusBar->position()));
        repaints.stepDone();
        QApplication::processEvents();
        radiusBar->setPosition(radiusBar->position() + 1);
        advanceExperimentIndex(sim);
    }
    finishExperimentSweep(sim);
    repaints.setProgress(100);

    fillExperimentTable();
    drawExperimentPlot(sim);
    showPicture(sim.ExperimentBitmap);
}

// Only the bar positions are compared. Each move runs the bar's change
// handler; the two handlers then run once more, begin first, so that both
// variables, both edits and the range markers follow the exchanged positions.
void TTamsellMainForm::exchangeReversedBinRange()
{
    TrackBar *beginBar = ui->PSTHbeginTrackBar;
    TrackBar *endBar = ui->PSTHendTrackBar;
    if (endBar->position() >= beginBar->position())
        return;
    const int formerBegin = beginBar->position();
    beginBar->setPosition(endBar->position());
    endBar->setPosition(formerBegin);
    PSTHbeginTrackBarChange();
    PSTHendTrackBarChange();
}

void TTamsellMainForm::fillExperimentTable()
{
    StringGrid *table = ui->CircularStimulusOfVariableRadiusExperimentStringGrid;
    const StringGridBatch batch(table);
    for (const ExperimentTableRow &row : experimentTableRows(sim)) {
        table->setCell(0, row.row, row.radius);
        table->setCell(1, row.row, row.average);
    }
}

} // namespace sorrelby
