// The three stages of the recomputation chain as the window runs them: each
// runs the one before it, calls the simulation core, and publishes the
// results to the controls.

#include "app/MainWindow.h"

#include "app/OutputImage.h"
#include "app/ParamEdit.h"
#include "app/StringGrid.h"
#include "app/TrackBar.h"
#include "app/UserDialogs.h"
#include "app/VectorState.h"
#include "core/NumberText.h"
#include "core/Simulation.h"
#include "core/Stages.h"

#include "ui_mainwindow.h"

#include <QPushButton>

namespace sorrelby {

namespace {

// A stage's hidden button is disabled while the stage runs and enabled again
// on every way out, an error included.
class DisabledWhileRunning {
public:
    explicit DisabledWhileRunning(QPushButton *button)
        : button(button)
    {
        button->setEnabled(false);
    }
    ~DisabledWhileRunning() { button->setEnabled(true); }
    DisabledWhileRunning(const DisabledWhileRunning &) = delete;
    DisabledWhileRunning &operator=(const DisabledWhileRunning &) = delete;

private:
    QPushButton *button;
};

} // namespace

// The receptive field from the texts of the distance, speed and period edits.
void TTamsellMainForm::CreateNeuronButtonClick()
{
    const DisabledWhileRunning busy(ui->CreateNeuronButton);
    // Every chain starts here; whatever Qt painted before must not slow it.
    clearUpperVectorState();
    updateReceptiveField(sim, NeuronTexts{ui->DistanceToSomaEdit->text(), ui->SpeedEdit->text(),
                                          ui->PeriodEdit->text()});

    // The radius found: the bar's change handler runs when the bar moves and
    // stores its position; the exact radius is written after it.
    TrackBar *radiusBar = ui->RadiusOfReceptiveFieldTrackBar;
    radiusBar->setMin(0);
    radiusBar->setMax(floorToInt(sim.ScanRadius));
    radiusBar->setFrequency(10);
    radiusBar->setPosition(radiusBar->max());
    sim.RadiusOfReceptiveField = sim.ScanRadius;
    ui->RadiusOfReceptiveFieldEdit->setText(numberText(sim.RadiusOfReceptiveField));

    if (sim.ActivePageNumber == pgReceptiveField)
        showPicture(sim.ReceptiveFieldBitmap);
    if (sim.PSTHInProgress == 0)
        clearPSTHTable();
}

// The stimulus over a freshly built receptive field.
void TTamsellMainForm::CreateStimulusButtonClick()
{
    const DisabledWhileRunning busy(ui->CreateStimulusButton);
    CreateNeuronButtonClick();
    updateStimulus(sim);

    if (sim.ActivePageNumber == pgStimulus)
        showPicture(sim.StimulusBitmap);
    if (sim.PSTHInProgress == 0)
        clearPSTHTable();
}

// The PSTH of a freshly built field and stimulus: drawn and listed, or, while
// the experiment runs (DrawPSTH false), averaged into the experiment's data.
// PSTHOutdated is cleared only by a completed run.
void TTamsellMainForm::CalculatePeriStimulusTimeHistogramButtonClick()
{
    {
        const DisabledWhileRunning busy(ui->CalculatePeriStimulusTimeHistogramButton);
        const PSTHRunScope running(sim);
        CreateStimulusButtonClick();
        updatePSTH(sim, [this](const QString &message) { dialogs.message(message); });
        setBinRangeLimits();

        if (sim.DrawPSTH) {
            drawPSTHPlot(sim);
            if (sim.ActivePageNumber == pgPSTH)
                showPicture(sim.PSTHBitmap);
            fillPSTHTable();
        } else {
            storeExperimentAverage(sim);
        }
    }
    sim.PSTHOutdated = false;
}

void TTamsellMainForm::showPicture(const QImage &picture)
{
    ui->OutputImage->setPicture(picture);
}

// Rows 1.. hold bins 0..; the header row stays.
void TTamsellMainForm::clearPSTHTable()
{
    ui->PSTHStringGrid->clearBody();
}

// Row r lists bin r - 1: its number and its value.
void TTamsellMainForm::fillPSTHTable()
{
    StringGrid *table = ui->PSTHStringGrid;
    const StringGridBatch batch(table);
    const int bins = int(sim.PSTHData.size());
    for (int row = 1; row < table->rowCount() && row - 1 < bins; ++row) {
        table->setCell(0, row, integerText(row - 1));
        table->setCell(1, row, numberText(sim.PSTHData[row - 1]));
    }
}

// Setting a range clamps the positions without running their handlers.
void TTamsellMainForm::setBinRangeLimits()
{
    ui->PSTHbeginTrackBar->setMin(0);
    ui->PSTHendTrackBar->setMin(0);
    ui->PSTHbeginTrackBar->setMax(sim.SignalOffBin);
    ui->PSTHendTrackBar->setMax(sim.SignalOffBin);
}

} // namespace sorrelby
