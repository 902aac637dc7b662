#include "app/QtUserDialogs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace sorrelby {

namespace {

// Shows the dialog modally; true when the user chose a file. Qt's dialog
// leaves the name box's completion list on screen when Enter accepts while
// the list is open, where it would take the next click: whichever way the
// dialog returns, its lists go with it.
bool chooseFile(QFileDialog &dialog)
{
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    for (QCompleter *completer : dialog.findChildren<QCompleter *>()) {
        if (QAbstractItemView *list = completer->popup())
            list->hide();
    }
    return chosen;
}

} // namespace

QtUserDialogs::QtUserDialogs() = default;

QtUserDialogs::~QtUserDialogs()
{
    freeFileDialogs();
}

void QtUserDialogs::showMessage(const QString &text)
{
    QMessageBox::information(boxOwner, QGuiApplication::applicationDisplayName(), text);
}

void QtUserDialogs::showError(const QString &text)
{
    QMessageBox::critical(boxOwner, QGuiApplication::applicationDisplayName(), text);
}

UnsavedCloseAnswer QtUserDialogs::showCloseUnsaved(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), text, QMessageBox::NoButton,
                    boxOwner);
    QPushButton *keepOpen = box.addButton(QStringLiteral("Keep open"), QMessageBox::RejectRole);
    QPushButton *closeUnsaved = box.addButton(QStringLiteral("&Close without saving"), QMessageBox::DestructiveRole);
    box.setDefaultButton(keepOpen);
    box.setEscapeButton(keepOpen);
    box.exec();
    return box.clickedButton() == closeUnsaved ? UnsavedCloseAnswer::CloseWithoutSaving
                                               : UnsavedCloseAnswer::KeepOpen;
}

void QtUserDialogs::createFileDialogs(QWidget *owner)
{
    freeFileDialogs();
    boxOwner = owner;
    openDialog = new QFileDialog(owner);
    openDialog->setAcceptMode(QFileDialog::AcceptOpen);
    openDialog->setFileMode(QFileDialog::AnyFile);
    saveDialog = new QFileDialog(owner);
    saveDialog->setAcceptMode(QFileDialog::AcceptSave);
    saveDialog->setFileMode(QFileDialog::AnyFile);
    saveDialog->setOption(QFileDialog::DontConfirmOverwrite);
    saveFilterIndex = 1;
    lastSaveName.clear();
}

void QtUserDialogs::freeFileDialogs()
{
    delete openDialog;
    delete saveDialog;
}

bool QtUserDialogs::fileDialogsExist() const
{
    return openDialog && saveDialog;
}

QString QtUserDialogs::askOpenFileName(const QString &filter)
{
    if (!openDialog)
        return {};
    openDialog->setNameFilter(filter);
    if (!chooseFile(*openDialog))
        return {};
    return openDialog->selectedFiles().constFirst();
}

QString QtUserDialogs::askSaveFileName(const QString &filter, int *filterIndex)
{
    if (!saveDialog)
        return {};
    const QStringList filters = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    saveDialog->setNameFilters(filters);
    // The file type kept from the last use; an index past this filter's end
    // selects its first type.
    if (saveFilterIndex >= 1 && saveFilterIndex <= filters.size())
        saveDialog->selectNameFilter(filters.at(saveFilterIndex - 1));
    // Selecting a type in a save dialog gives the name in the box that
    // type's extension: the last name goes in afterwards, as it was chosen.
    if (!lastSaveName.isEmpty())
        saveDialog->selectFile(lastSaveName);
    if (!chooseFile(*saveDialog))
        return {};
    saveFilterIndex = int(filters.indexOf(saveDialog->selectedNameFilter())) + 1;
    if (saveFilterIndex < 1)
        saveFilterIndex = 1;
    if (filterIndex)
        *filterIndex = saveFilterIndex;
    lastSaveName = saveDialog->selectedFiles().constFirst();
    return lastSaveName;
}

} // namespace sorrelby
