// Creating the main window, resizing it, the About and Exit commands, and
// closing it.

#include "app/MainWindow.h"

#include "app/AboutText.h"
#include "app/UserDialogs.h"
#include "core/Simulation.h"
#include "io/Settings.h"

#include "ui_mainwindow.h"

#include <QCloseEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>

#include <exception>
#include <utility>

namespace sorrelby {

TTamsellMainForm::TTamsellMainForm(Simulation &sim, UserDialogs &dialogs, QString settingsPath, QWidget *parent)
    : QMainWindow(parent)
    , sim(sim)
    , dialogs(dialogs)
    , settingsPath(std::move(settingsPath))
    , ui(std::make_unique<Ui::TTamsellMainForm>())
{
    // Controls built from the layout run no handler: none is connected yet.
    ui->setupUi(this);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    placeWindow();
    attachLayoutHandlers();
    FormCreate();
}

TTamsellMainForm::~TTamsellMainForm() = default;

void TTamsellMainForm::attachLayoutHandlers()
{
    attachWindowHandlers();
    attachPageHandlers();
    attachTrackBarHandlers();
    attachEditHandlers();
    attachStartUpHandlers();
    attachExperimentHandlers();
    attachResetHandlers();
    attachStimulusDragHandlers();
    attachFileCommandHandlers();
}

void TTamsellMainForm::attachWindowHandlers()
{
    connect(ui->MenuAbout, &QAction::triggered, this, guarded(&TTamsellMainForm::MenuAboutClick));
    connect(ui->menuExit, &QAction::triggered, this, guarded(&TTamsellMainForm::menuExitClick));
}

// Client area 1035 x 644 below the menu bar, centred on the desktop, the
// keyboard focus on the page control.
void TTamsellMainForm::placeWindow()
{
    resize(1035, menuBar()->sizeHint().height() + 644);
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    ui->NeuronPageControl->setFocus();
}

// Prepares the state and the controls; computes nothing. A step that fails
// ends the creation there: the error is shown, and the window is still
// created with the steps before it done.
void TTamsellMainForm::FormCreate()
{
    QString failure;
    try {
        SavedPageChangeHandler.detach();
        SavedCircularClickHandler.detach();
        SavedGratingClickHandler.detach();

        sim.Initialized = 0;
        sim.LinuxGraphicsEngine = geRawImage;
        sim.setDefaults();
        sim.resetFlags();
        dialogs.createFileDialogs(this);

        ui->SpeedEdit_Label->setText(QStringLiteral("Parameter #1"));
        ui->PeriodEdit_Label->setText(QStringLiteral("Parameter #2"));

        sim.allocateResultArrays();
        sim.ActivePageNumber = pgReceptiveField;
        sim.ImageWidth = 500;
        sim.ImageHeight = 500;
        setUpTables();
        setTrackBarRangesAtCreation();

        ui->OutputImage->resize(sim.ImageWidth, sim.ImageHeight);
        sim.createPictures();
        // An empty picture of the right size until the start-up draws.
        ui->OutputImage->setPicture(sim.ReceptiveFieldBitmap);
        sim.allocatePixelArrays();

        sim.IniFileName = settingsPath;
        ReadSettings(sim);
        settingsFileRead = true;

        ui->AboutMemo->clear();
        ui->AboutMemo->setPlainText(aboutTextLines(productVersion(), sim.IniFileName).join(QLatin1Char('\n')));
        return;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    dialogs.error(failure);
}

void TTamsellMainForm::setUpTables()
{
    StringGrid *experiment = ui->CircularStimulusOfVariableRadiusExperimentStringGrid;
    experiment->setColCount(2);
    experiment->setRowCount(sim.ExperimentLength + 1);
    experiment->setCell(0, 0, QStringLiteral("Radius of stimulus"));
    experiment->setCell(1, 0, QStringLiteral("Average spike frequency"));
    experiment->setColWidth(0, 100);
    experiment->setColWidth(1, 300);

    StringGrid *psth = ui->PSTHStringGrid;
    psth->setColCount(2);
    psth->setRowCount(sim.PSTHLength + 1);
    psth->setCell(0, 0, QStringLiteral("Time"));
    psth->setCell(1, 0, QStringLiteral("Spike frequency"));
    psth->setColWidth(1, 300);
}

// Ranges clamp the positions silently: afterwards the time-scale bar stands at
// its minimum 1 and every other bar at 0, and no handler has run.
void TTamsellMainForm::setTrackBarRangesAtCreation()
{
    struct Range {
        TrackBar *bar;
        int min;
        int max;
        int frequency;
    };
    const Range ranges[] = {
        {ui->RadiusOfStimulusTrackBar, 0, sim.ImageWidth * 6 / 5, 10},
        {ui->StimulusXOffsetTrackBar, -(sim.ImageWidth / 2), sim.ImageWidth / 2, 10},
        {ui->StimulusYOffsetTrackBar, -(sim.ImageHeight / 2), sim.ImageHeight / 2, 10},
        {ui->ExponentialDecayTrackBar, 0, 1000, 50},
        {ui->TimeScaleTrackBar, 1, 1000, 50},
        {ui->SpontaneousActivityTrackBar, 0, 100, 1},
        {ui->RotationOfStimulusTrackBar, 0, 180, 10},
    };
    for (const Range &range : ranges) {
        range.bar->setMin(range.min);
        range.bar->setMax(range.max);
        range.bar->setFrequency(range.frequency);
    }
}

void TTamsellMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

// The memo fills the About page, 20 pixels short of the page control's size.
void TTamsellMainForm::FormResize()
{
    QPlainTextEdit *memo = ui->AboutMemo;
    const QWidget *pages = ui->NeuronPageControl;
    memo->move(0, 0);
    memo->resize(pages->width() - memo->x() - 20, pages->height() - memo->y() - 20);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

// Selecting the page from code runs no page-change handler: the output picture
// and the active page number stay as they were.
void TTamsellMainForm::MenuAboutClick()
{
    const QSignalBlocker blocker(ui->NeuronPageControl);
    ui->NeuronPageControl->setCurrentWidget(ui->AboutTabSheet);
}

void TTamsellMainForm::menuExitClick()
{
    close();
}

void TTamsellMainForm::closeEvent(QCloseEvent *event)
{
    // The running experiment still uses the pictures: it closes the window
    // itself once its handler is done.
    if (closeWaitsForExperiment()) {
        event->ignore();
        return;
    }
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

// A failed write asks the user: "Keep open" abandons the close, and the
// window stays open and usable with everything in place, so that a passing
// cause (a full disk, a file held for a moment) can be removed and a later
// close tries the whole writing again; "Close without saving" lets a cause
// that does not pass (an install the user may not write) end the program,
// leaving the file as the failed write left it, unchanged. A window whose
// start-up could not read the settings file (or failed before it) never read
// the user's values: it neither reads nor writes the file, so that its zeros
// do not replace the stored settings and whatever stands at the path cannot
// hold the close up.
bool TTamsellMainForm::FormClose()
{
    bool written = false;
    QString failure;
    try {
        if (settingsFileRead)
            WriteSettings(sim);
        written = true;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!written
        && dialogs.askCloseUnsaved(failure + QStringLiteral("\n\nThe settings were not saved."))
               == UnsavedCloseAnswer::KeepOpen)
        return false;
    sim.freePictures();
    dialogs.freeFileDialogs();
    // A close before the first tick: the start-up must not run the chain on a
    // closed window whose pictures are gone (the event loop may still deliver
    // the tick before it ends).
    Timer1->stop();
    return true;
}

} // namespace sorrelby
