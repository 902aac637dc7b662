#pragma once

// The main window: the layout of mainwindow.ui and the handlers of its
// events. The simulation state lives beside the window and is passed in.
//
// Handlers are grouped in files by concern; each concern connects its own
// handlers in an attach...() method that attachLayoutHandlers() calls, so
// that every handler is in place before FormCreate runs.

#include "app/DetachableHandler.h"

#include <QMainWindow>
#include <QString>

#include <memory>

class QTimer;

namespace Ui {
class TTamsellMainForm;
}

namespace sorrelby {

struct Simulation;
class UserDialogs;

class TTamsellMainForm : public QMainWindow {
    Q_OBJECT

public:
    // settingsPath: the settings file read at creation and written at close.
    TTamsellMainForm(Simulation &sim, UserDialogs &dialogs, QString settingsPath, QWidget *parent = nullptr);
    ~TTamsellMainForm() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void attachLayoutHandlers();

    // Creation, resize, About, Exit and close (MainWindow.cpp).
    void attachWindowHandlers();
    void FormCreate();
    void FormResize();
    void MenuAboutClick();
    void menuExitClick();
    // Writes the settings; true when the window may close.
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

    Simulation &sim;
    UserDialogs &dialogs;
    const QString settingsPath;
    std::unique_ptr<Ui::TTamsellMainForm> ui;
    QTimer *Timer1 = nullptr;  // 100 ms, started when the window is first shown

    DetachableHandler SavedPageChangeHandler;
    DetachableHandler SavedCircularClickHandler;
    DetachableHandler SavedGratingClickHandler;
};

} // namespace sorrelby
