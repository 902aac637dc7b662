/*
 * Declares a Qt-based UserDialogs that holds the owner of its message boxes and its open and save
 * file dialogs through QPointer, which reads as null once the widget it points to is destroyed
 * elsewhere.
 */
#pragma once

#include "app/UserDialogs.h"

#include <QPointer>

class QFileDialog;

namespace sorrelby {

class QtUserDialogs : public UserDialogs {
public:
    QtUserDialogs();
    ~QtUserDialogs() override;

    void createFileDialogs(QWidget *owner) override;
    void freeFileDialogs() override;
    bool fileDialogsExist() const override;

protected:
    void showMessage(const QString &text) override;
    void showError(const QString &text) override;
    UnsavedCloseAnswer showCloseUnsaved(const QString &text) override;
    QString askOpenFileName(const QString &filter) override;
    QString askSaveFileName(const QString &filter, int *filterIndex) override;

private:
    // Guarded pointers: if the owner or a dialog is deleted, the field reads as null rather than
    // holding a dangling address.
    QPointer<QWidget> boxOwner;
    QPointer<QFileDialog> openDialog;
    QPointer<QFileDialog> saveDialog;
    int saveFilterIndex = 1;  // counted from 1
    QString lastSaveName;     // the full path last chosen in the save dialog
};

} // namespace sorrelby
