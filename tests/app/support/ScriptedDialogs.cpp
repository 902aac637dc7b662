/*
 * Each box records its text in its list and then runs the whileBoxOpen hook if one is set. Each
 * file dialog records its filter, runs whileFileDialogOpen, then takes the next scripted answer
 * from the front of its list. Creating and freeing the file dialogs only keeps the owner, a flag
 * and a count, so a test can check how often, and for which widget, they were made.
 */
#include "support/ScriptedDialogs.h"

namespace sorrelby::test {

void ScriptedDialogs::showMessage(const QString &text)
{
    messages << text;
    if (whileBoxOpen)
        whileBoxOpen(text);
}

void ScriptedDialogs::showError(const QString &text)
{
    errors << text;
    if (whileBoxOpen)
        whileBoxOpen(text);
}

UnsavedCloseAnswer ScriptedDialogs::showCloseUnsaved(const QString &text)
{
    closeUnsavedBoxes << text;
    if (whileBoxOpen)
        whileBoxOpen(text);
    // With the script used up, the close box answers KeepOpen, so a close the test did not script
    // leaves the window open.
    return closeUnsavedAnswers.isEmpty() ? UnsavedCloseAnswer::KeepOpen : closeUnsavedAnswers.takeFirst();
}

void ScriptedDialogs::createFileDialogs(QWidget *dialogOwner)
{
    owner = dialogOwner;
    exist = true;
    ++fileDialogsCreated;
}

void ScriptedDialogs::freeFileDialogs()
{
    exist = false;
}

QString ScriptedDialogs::askOpenFileName(const QString &filter)
{
    openFilters << filter;
    if (whileFileDialogOpen)
        whileFileDialogOpen(filter);
    return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
}

QString ScriptedDialogs::askSaveFileName(const QString &filter, int *filterIndex)
{
    saveFilters << filter;
    if (whileFileDialogOpen)
        whileFileDialogOpen(filter);
    if (saveAnswers.isEmpty())
        return {};
    // The scripted index is written only when the caller gave a place for it; with the list empty,
    // *filterIndex is left as it was.
    const auto [name, index] = saveAnswers.takeFirst();
    if (filterIndex)
        *filterIndex = index;
    return name;
}

} // namespace sorrelby::test
