#pragma once

// The dialogs of a test: boxes are recorded instead of shown, file dialogs
// answer from a script; nothing ever blocks.

#include "app/UserDialogs.h"

#include <QList>
#include <QMetaType>
#include <QStringList>

#include <functional>
#include <utility>

namespace sorrelby::test {

class ScriptedDialogs : public UserDialogs {
public:
    void createFileDialogs(QWidget *owner) override;
    void freeFileDialogs() override;
    bool fileDialogsExist() const override { return exist; }

    QStringList messages;
    QStringList errors;
    // Runs while a message or error "box" is open, as the box would run the
    // event loop; for instance to see where the focus is meanwhile.
    std::function<void(const QString &text)> whileBoxOpen;

    // The boxes of closes whose settings could not be saved, and the answers
    // they take from the front; with none left the box is answered as Enter
    // answers it, "Keep open".
    QStringList closeUnsavedBoxes;
    QList<UnsavedCloseAnswer> closeUnsavedAnswers;

    // Runs as the open or save dialog is asked for, before its answer is
    // taken; for instance to see what the window shows under the dialog.
    std::function<void(const QString &filter)> whileFileDialogOpen;

    QStringList openAnswers;
    QList<std::pair<QString, int>> saveAnswers;  // file name, filter index from 1
    QStringList openFilters;
    QStringList saveFilters;

    QWidget *owner = nullptr;
    int fileDialogsCreated = 0;

protected:
    void showMessage(const QString &text) override;
    void showError(const QString &text) override;
    UnsavedCloseAnswer showCloseUnsaved(const QString &text) override;
    // Answers are taken from the front; with none left the dialog is cancelled.
    QString askOpenFileName(const QString &filter) override;
    QString askSaveFileName(const QString &filter, int *filterIndex) override;

private:
    bool exist = false;
};

} // namespace sorrelby::test

// A column of test tables.
Q_DECLARE_METATYPE(sorrelby::UnsavedCloseAnswer)
