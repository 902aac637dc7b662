// Page switching and the stimulus type controls. Entering a page shows its
// picture, or runs its stage first when the stage is outdated.

#include "app/MainWindow.h"

#include "app/ParamEdit.h"
#include "app/TrackBar.h"
#include "core/Simulation.h"

#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>

namespace sorrelby {

namespace {

// The window shows the busy cursor while a page is entered, and the default
// cursor again on every way out, an error included.
class BusyCursor {
public:
    explicit BusyCursor(QWidget *window)
        : window(window)
    {
        window->setCursor(Qt::WaitCursor);
    }
    ~BusyCursor() { window->unsetCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    QWidget *window;
};

} // namespace

// The radio buttons act when they become checked and the check box when its
// state changes, from the user or from code: toggled, never clicked().
void TTamsellMainForm::attachPageHandlers()
{
    SavedPageChangeHandler = DetachableHandler([this] {
        return connect(ui->NeuronPageControl, &QTabWidget::currentChanged, this,
                       guarded([this](int) { NeuronPageControlChange(); }));
    });
    SavedCircularClickHandler = DetachableHandler([this] {
        return connect(ui->CircularStimulusRadioButton, &QRadioButton::toggled, this, guarded([this](bool checked) {
            if (checked)
                CircularStimulusRadioButtonClick();
        }));
    });
    SavedGratingClickHandler = DetachableHandler([this] {
        return connect(ui->GratingStimulusRadioButton, &QRadioButton::toggled, this, guarded([this](bool checked) {
            if (checked)
                GratingStimulusRadioButtonClick();
        }));
    });
    SavedPageChangeHandler.attach();
    SavedCircularClickHandler.attach();
    SavedGratingClickHandler.attach();
    connect(ui->InvertedStimulusCheckBox, &QCheckBox::toggled, this, guarded([this] { InvertedStimulusCheckBoxClick(); }));
}

// The page number is set before a stage runs, so that the stage shows the
// entered page's picture and the inner stages, whose pages are not active,
// show nothing. The About page changes neither the number nor the picture.
void TTamsellMainForm::NeuronPageControlChange()
{
    const BusyCursor busy(this);
    const QWidget *page = ui->NeuronPageControl->currentWidget();
    if (page == ui->ReceptiveFieldTabSheet) {
        sim.ActivePageNumber = pgReceptiveField;
        if (sim.NeuronOutdated)
            CreateNeuronButtonClick();
        else
            showPicture(sim.ReceptiveFieldBitmap);
    } else if (page == ui->StimulusTabSheet) {
        sim.DrawPSTH = true;
        sim.ActivePageNumber = pgStimulus;
        if (sim.StimulusOutdated)
            CreateStimulusButtonClick();
        else
            showPicture(sim.StimulusBitmap);
    } else if (page == ui->PSTHTabSheet) {
        sim.ActivePageNumber = pgPSTH;
        if (sim.PSTHOutdated)
            CalculatePeriStimulusTimeHistogramButtonClick();
        else
            showPicture(sim.PSTHBitmap);
    } else if (page == ui->CircularStimulusOfVariableRadiusExperimentTabSheet) {
        showPicture(sim.ExperimentBitmap);
        sim.ActivePageNumber = pgExperiment;
    }
}

void TTamsellMainForm::CircularStimulusRadioButtonClick()
{
    sim.StimulusType = stCircular;
    setRotationControlsVisible(false);
    CreateStimulusButtonClick();
}

void TTamsellMainForm::GratingStimulusRadioButtonClick()
{
    sim.StimulusType = stGrating;
    setRotationControlsVisible(true);
    CreateStimulusButtonClick();
}

void TTamsellMainForm::InvertedStimulusCheckBoxClick()
{
    sim.InvertedStimulus = ui->InvertedStimulusCheckBox->isChecked() ? 1 : 0;
    CreateStimulusButtonClick();
}

// In this order: label, edit, bar.
void TTamsellMainForm::setRotationControlsVisible(bool visible)
{
    ui->RotationOfStimulusEdit_Label->setVisible(visible);
    ui->RotationOfStimulusEdit->setVisible(visible);
    ui->RotationOfStimulusTrackBar->setVisible(visible);
}

} // namespace sorrelby
