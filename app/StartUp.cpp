// The deferred start-up: creating the window computes nothing; once it is on
// the screen, the first tick of Timer1 writes the parameters into their
// controls, runs the chain through the PSTH and selects the saved page.

#include "app/MainWindow.h"

#include "app/GuardedHandler.h"

#include "app/OutputImage.h"
#include "app/ParamEdit.h"
#include "app/TrackBar.h"
#include "core/NumberText.h"
#include "core/Simulation.h"

#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

namespace sorrelby {

void TTamsellMainForm::attachStartUpHandlers()
{
    connect(Timer1, &QTimer::timeout, this, guarded(&TTamsellMainForm::Timer1Timer));
}

void TTamsellMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window coming back from being minimised is no new show.
    if (!event->spontaneous())
        FormShow();
}

// Arms the start-up; once it has run, showing the window again needs no timer.
void TTamsellMainForm::FormShow()
{
    if (sim.Initialized == 0)
        Timer1->start();
}

// Ticks once: an error leaves Initialized 0 and the caption "Loading...
// Sorrelby", and the start-up is not tried again.
void TTamsellMainForm::Timer1Timer()
{
    if (sim.Initialized != 0)
        return;
    Timer1->stop();
    ApplyParametersAndRecalculate();
    sim.Initialized = 1;
    setWindowTitle(QStringLiteral("Sorrelby"));
}

// The order decides the values the window ends with: corrections before the
// controls are written; edit texts before bar positions, so that a bar that
// moves writes its own value over the text (and a bar that stays leaves a
// finer value and its text alone); the field's bars before the stimulus type
// and the inversion, whose handlers run the stimulus stage on the field texts
// written by then; the PSTH stage after every parameter control and before
// the bin range, whose upper end it computes; the page's picture last, over
// any preview drawn on the way.
void TTamsellMainForm::ApplyParametersAndRecalculate()
{
    SavedPageChangeHandler.attach();
    SavedCircularClickHandler.attach();
    SavedGratingClickHandler.attach();

    // NaN passes every correction unchanged.
    for (double *value : {&sim.RadiusOfReceptiveField, &sim.DistanceToSoma, &sim.Speed, &sim.Period}) {
        if (*value < 0)
            *value = 1;
    }

    ui->RadiusOfReceptiveFieldEdit->setText(numberText(sim.RadiusOfReceptiveField));
    ui->DistanceToSomaEdit->setText(numberText(sim.DistanceToSoma));
    ui->SpeedEdit->setText(numberText(sim.Speed));
    ui->PeriodEdit->setText(numberText(sim.Period));
    ui->ExponentialDecayEdit->setText(numberText(sim.ExponentialDecay));

    ui->RadiusOfReceptiveFieldTrackBar->setPosition(floorToInt(sim.RadiusOfReceptiveField));
    ui->DistanceToSomaTrackBar->setPosition(floorToInt(sim.DistanceToSoma));
    ui->SpeedTrackBar->setPosition(floorToInt(sim.Speed));
    ui->PeriodTrackBar->setPosition(floorToInt(sim.Period));

    sim.StimulusRotationRadians = rotationRadians(sim.StimulusRotationAngle);
    ui->RotationOfStimulusEdit->setText(numberText(sim.StimulusRotationAngle));

    if (sim.SpontaneousActivity <= 0)
        sim.SpontaneousActivity = 0;
    if (sim.TimeScale <= 0)
        sim.TimeScale = 1;
    if (sim.RadiusOfStimulus < 0)
        sim.RadiusOfStimulus = 0;

    ui->RadiusOfStimulusEdit->setText(numberText(sim.RadiusOfStimulus));
    ui->StimulusXOffsetEdit->setText(numberText(sim.StimulusXOffset));
    ui->StimulusYOffsetEdit->setText(numberText(sim.StimulusYOffset));
    ui->SpontaneousActivityEdit->setText(numberText(sim.SpontaneousActivity));
    ui->TimeScaleEdit->setText(numberText(sim.TimeScale));

    // Checking a button that was not checked yet runs its handler, which runs
    // the stimulus stage; so does a change of the check box.
    if (sim.StimulusType < stCircular || sim.StimulusType > stGrating)
        sim.StimulusType = stCircular;
    if (sim.StimulusType == stCircular) {
        setRotationControlsVisible(false);
        setCheckedFromCode(*ui->CircularStimulusRadioButton, true);
    } else {
        setRotationControlsVisible(true);
        setCheckedFromCode(*ui->GratingStimulusRadioButton, true);
    }
    setCheckedFromCode(*ui->InvertedStimulusCheckBox, sim.InvertedStimulus != 0);

    ui->RadiusOfStimulusTrackBar->setPosition(floorToInt(sim.RadiusOfStimulus));
    ui->StimulusXOffsetTrackBar->setPosition(floorToInt(sim.StimulusXOffset));
    ui->StimulusYOffsetTrackBar->setPosition(floorToInt(sim.StimulusYOffset));
    ui->RotationOfStimulusTrackBar->setPosition(floorToInt(sim.StimulusRotationAngle));
    ui->ExponentialDecayTrackBar->setPosition(floorToInt(sim.ExponentialDecay * 1000));
    ui->TimeScaleTrackBar->setPosition(floorToInt(sim.TimeScale * 1000));
    ui->SpontaneousActivityTrackBar->setPosition(floorToInt(sim.SpontaneousActivity));

    sim.PSTHInProgress = 0;
    CalculatePeriStimulusTimeHistogramButtonClick();

    setBinRangeLimits();
    ui->PSTHbeginTrackBar->setPosition(sim.PSTHBegin);
    ui->PSTHendTrackBar->setPosition(sim.PSTHEnd);
    ui->PSTHbeginLabeledEdit->setText(integerText(sim.PSTHBegin));
    ui->PSTHendLabeledEdit->setText(integerText(sim.PSTHEnd));

    selectActivePageSilently();
}

void TTamsellMainForm::selectActivePageSilently()
{
    QWidget *page = nullptr;
    const QImage *picture = nullptr;
    switch (sim.ActivePageNumber) {
    case pgReceptiveField:
        page = ui->ReceptiveFieldTabSheet;
        picture = &sim.ReceptiveFieldBitmap;
        break;
    case pgStimulus:
        page = ui->StimulusTabSheet;
        picture = &sim.StimulusBitmap;
        break;
    case pgPSTH:
        page = ui->PSTHTabSheet;
        picture = &sim.PSTHBitmap;
        break;
    case pgExperiment:
        page = ui->CircularStimulusOfVariableRadiusExperimentTabSheet;
        picture = &sim.ExperimentBitmap;
        break;
    default:
        return;
    }
    {
        const QSignalBlocker blocker(ui->NeuronPageControl);
        ui->NeuronPageControl->setCurrentWidget(page);
    }
    showPicture(*picture);
}

} // namespace sorrelby
