#pragma once

// The main window: the layout of mainwindow.ui and the handlers of its
// events. The simulation state lives beside the window and is passed in.
//
// Handlers are grouped in files by concern; each concern connects its own
// handlers in an attach...() method that attachLayoutHandlers() calls, so
// that every handler is in place before FormCreate runs.

#include "app/DetachableHandler.h"
#include "app/GuardedHandler.h"
#include "app/ParameterFamily.h"
#include "app/StimulusDrag.h"

#include <QMainWindow>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

class QImage;
class QTimer;

namespace Ui {
class TTamsellMainForm;
}

namespace sorrelby {

struct Simulation;
struct SettingsKey;
class UserDialogs;

class TTamsellMainForm : public QMainWindow {
    Q_OBJECT

public:
    // settingsPath: the settings file read at creation and written at close.
    TTamsellMainForm(Simulation &sim, UserDialogs &dialogs, QString settingsPath, QWidget *parent = nullptr);
    ~TTamsellMainForm() override;

    // The three stages of the recomputation chain, under the names of their
    // hidden buttons (StageMethods.cpp). Each runs the one before it, disables
    // its button while it runs and enables it again on every way out; an
    // error (an edit text that is not a number) propagates to the caller.
    void CreateNeuronButtonClick();
    void CreateStimulusButtonClick();
    void CalculatePeriStimulusTimeHistogramButtonClick();

    // Deferred start-up (StartUp.cpp): the first tick of Timer1 after the
    // window is shown applies the parameters and runs the chain once.
    void Timer1Timer();
    // Writes every parameter into its controls, runs the chain through the
    // PSTH and selects the page of ActivePageNumber; also used after a
    // parameter file is loaded.
    void ApplyParametersAndRecalculate();

    // The change handlers of the two bin-range bars, which the experiment
    // calls after swapping their positions (TrackBarFamily.cpp).
    void PSTHbeginTrackBarChange();
    void PSTHendTrackBarChange();

    // The variable-radius experiment (Experiment.cpp). Run sweeps the centred
    // stimulus's radius from 0 up to the field's radius, one PSTH average per
    // step, letting the event loop run once per step; then fills the table
    // and draws the plot. Stop only requests the end of the sweep.
    void CircularStimulusOfVariableRadiusExperimentButtonClick();
    void StopCircularStimulusOfVariableRadiusExperimentButtonClick();

    // The drag state of the output picture, as the last mouse event left it.
    const StimulusDragState &stimulusDrag() const { return drag; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void attachLayoutHandlers();
    // Every handler is connected through guarded() (GuardedHandler.h): a
    // member function of the window or a lambda.
    template <typename Handler>
    auto guarded(Handler handler)
    {
        if constexpr (std::is_member_function_pointer_v<Handler>)
            return guardedHandler(dialogs, this, handler);
        else
            return guardedHandler(dialogs, std::move(handler));
    }

    // Creation, resize, About, Exit and close (MainWindow.cpp).
    void attachWindowHandlers();
    void FormCreate();
    void FormResize();
    void MenuAboutClick();
    void menuExitClick();
    // Writes the settings (when the start-up read them); true when the window
    // may close.
    bool FormClose();
    void placeWindow();
    void setTrackBarRangesAtCreation();
    void setUpTables();

    // Page switching and the stimulus type controls (PageSwitching.cpp).
    // These three are detached while the window is created and attached again
    // by the deferred start-up.
    void attachPageHandlers();
    void NeuronPageControlChange();
    void CircularStimulusRadioButtonClick();
    void GratingStimulusRadioButtonClick();
    void InvertedStimulusCheckBoxClick();
    // The rotation controls belong to the grating.
    void setRotationControlsVisible(bool visible);

    // The parameter track bars (TrackBarFamily.cpp): one change and one
    // release handler for all thirteen rows of the parameter family.
    void attachTrackBarHandlers();
    void trackBarChanged(const ParameterMember &member);
    void trackBarReleased(const ParameterMember &member);
    void runStage(Stage stage);
    void DistanceToSomaEditChange();

    // The parameter edits (EditFamily.cpp): one enter, one leave and one key
    // handler for all thirteen rows of the parameter family, each row found
    // by its index. Uses the family that attachTrackBarHandlers() built.
    void attachEditHandlers();
    void parameterEditEnter(std::size_t row);
    void parameterEditExit(std::size_t row);
    void parameterEditKeyDown(std::size_t row, int &key);
    void applyTypedValue(const ParameterMember &member);

    // Publishing the stages' results (StageMethods.cpp).
    void showPicture(const QImage &picture);
    void clearPSTHTable();
    void fillPSTHTable();
    // The two bin-range bars run from 0 to SignalOffBin (silently).
    void setBinRangeLimits();

    // Deferred start-up (StartUp.cpp).
    void attachStartUpHandlers();
    void FormShow();
    // Selects the page of ActivePageNumber without running the page handler
    // and shows its picture; any other number leaves both as they are.
    void selectActivePageSilently();

    // The variable-radius experiment (Experiment.cpp).
    void attachExperimentHandlers();
    void runVariableRadiusExperiment();
    void exchangeReversedBinRange();
    void fillExperimentTable();
    // During a run a close ends the sweep as Stop does and waits: true when
    // the close must be put off until the run's handler has returned.
    bool closeWaitsForExperiment();

    // The reset buttons (Resets.cpp): a group of parameters back to their
    // defaults through the variables, the edits and the controls.
    void attachResetHandlers();
    void ResetNeuronButtonClick();
    void ResetStimulusButtonClick();
    void ResetPSTHButtonClick();
    void ResetCircularExperimentButtonClick();

    // Moving and resizing the stimulus on the output picture
    // (StimulusDrag.cpp); X, Y in picture pixels.
    void attachStimulusDragHandlers();
    void OutputImageMouseMove(Qt::MouseButtons shift, int X, int Y);
    void OutputImageMouseUp(Qt::MouseButton button, int X, int Y);

    // Parameter files (FileCommands.cpp), saving the result pictures and the
    // PSTH bins (ExportCommands.cpp), and copying them to the clipboard
    // (ClipboardCommands.cpp).
    void attachFileCommandHandlers();
    void menuSaveNeuronParametersClick();
    void menuLoadNeuronParametersClick();
    QString savedParameterText(const SettingsKey &key) const;
    void attachExportHandlers();
    void MenuSaveNeuronReceptiveFieldImageClick();
    void MenuSaveStimulusImageClick();
    void MenuSavePSTHimageClick();
    void savePicture(const QImage &picture);
    void MenuSavePSTHdataClick();
    void attachClipboardHandlers();
    void MenuCopyNeuronFieldImageClick();
    void MenuCopyStimulusImageClick();
    void MenuCopyPSTHImageClick();
    void MenuCopyPSTHDataClick();

    Simulation &sim;
    UserDialogs &dialogs;
    const QString settingsPath;
    std::unique_ptr<Ui::TTamsellMainForm> ui;
    QTimer *Timer1 = nullptr;  // 100 ms, started when the window is first shown
    // Set once the start-up has read the settings file (a missing file reads
    // as empty). Until then the parameters hold no value of the user's, and
    // the close leaves the file alone rather than write them over it.
    bool settingsFileRead = false;

    DetachableHandler SavedPageChangeHandler;
    DetachableHandler SavedCircularClickHandler;
    DetachableHandler SavedGratingClickHandler;

    ParameterFamily parameters;
    // Per row of the family: the parameter's value when its edit was last
    // entered, put back when leaving the edit refuses the typed value.
    std::vector<double> rememberedValues;

    bool experimentRunning = false;
    bool closeRequestedDuringExperiment = false;

    StimulusDragState drag;
};

} // namespace sorrelby
