#pragma once

// Everything the window asks of the user through a modal box or a file
// dialog. The program uses QtUserDialogs; tests script the answers.
//
// Every box and dialog opens through the calls below, whatever opens it and
// whichever implementation shows it; each first runs what BeforeEveryBox
// registered, so that the window under the box shows its state as it stands.

#include <QString>

#include <functional>

class QWidget;

namespace sorrelby {

// The user's answer to a close whose settings could not be saved.
enum class UnsavedCloseAnswer { KeepOpen, CloseWithoutSaving };

class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // A modal message box; returns when the user has closed it.
    void message(const QString &text);
    // A modal error box for a failed command; returns when closed.
    void error(const QString &text);
    // A modal box for a close whose settings could not be saved, with the
    // buttons "Keep open" (the default: Enter and Escape choose it) and
    // "Close without saving" (Alt+C).
    UnsavedCloseAnswer askCloseUnsaved(const QString &text);

    // The open and save dialogs are created once with the window as their
    // owner and reused until the window closes.
    virtual void createFileDialogs(QWidget *owner) = 0;
    virtual void freeFileDialogs() = 0;
    virtual bool fileDialogsExist() const = 0;

    // Filters are Qt name filters separated by ";;", for instance
    // "PNG image (*.png);;BMP image (*.bmp)". An empty result means cancelled.
    // The open dialog does not insist that the file exists.
    QString openFileName(const QString &filter);
    // The save dialog keeps its last file name and file type from one use to
    // the next, and does not ask before an existing file is accepted. The
    // chosen file type is reported as a filter index counted from 1.
    QString saveFileName(const QString &filter, int *filterIndex = nullptr);

protected:
    // The same, as the implementation shows them.
    virtual void showMessage(const QString &text) = 0;
    virtual void showError(const QString &text) = 0;
    virtual UnsavedCloseAnswer showCloseUnsaved(const QString &text) = 0;
    virtual QString askOpenFileName(const QString &filter) = 0;
    virtual QString askSaveFileName(const QString &filter, int *filterIndex) = 0;
};

// While one lives, `handOver` runs before every box and file dialog opens.
// For whatever holds back repaints of the window (the experiment's frame
// pacing): under a modal box, which may stay open for long, the window must
// show what it holds, not what it held at the last frame. The innermost runs
// first. GUI thread only; they live in scopes, so they end in reverse order.
class BeforeEveryBox {
public:
    explicit BeforeEveryBox(std::function<void()> handOver);
    ~BeforeEveryBox();

    BeforeEveryBox(const BeforeEveryBox &) = delete;
    BeforeEveryBox &operator=(const BeforeEveryBox &) = delete;

    // Runs every hand-over in force.
    static void handOverAll();

private:
    std::function<void()> handOver;
    BeforeEveryBox *outer;
};

} // namespace sorrelby
