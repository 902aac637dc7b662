#pragma once

// Everything the window asks of the user through a modal box or a file
// dialog. The program uses QtUserDialogs; tests script the answers.

#include <QString>

class QWidget;

namespace sorrelby {

class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // A modal message box; returns when the user has closed it.
    virtual void message(const QString &text) = 0;
    // A modal error box for a failed command; returns when closed.
    virtual void error(const QString &text) = 0;

    // The open and save dialogs are created once with the window as their
    // owner and reused until the window closes.
    virtual void createFileDialogs(QWidget *owner) = 0;
    virtual void freeFileDialogs() = 0;
    virtual bool fileDialogsExist() const = 0;

    // Filters are Qt name filters separated by ";;", for instance
    // "PNG image (*.png);;BMP image (*.bmp)". An empty result means cancelled.
    // The open dialog does not insist that the file exists.
    virtual QString openFileName(const QString &filter) = 0;
    // The save dialog keeps its last file name and file type from one use to
    // the next, and does not ask before an existing file is accepted. The
    // chosen file type is reported as a filter index counted from 1.
    virtual QString saveFileName(const QString &filter, int *filterIndex = nullptr) = 0;
};

} // namespace sorrelby
