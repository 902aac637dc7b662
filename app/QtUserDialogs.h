#pragma once

#include "app/UserDialogs.h"

#include <QPointer>

class QFileDialog;

namespace sorrelby {

class QtUserDialogs : public UserDialogs {
public:
    QtUserDialogs();
    ~QtUserDialogs() override;

    void message(const QString &text) override;
    void error(const QString &text) override;

    void createFileDialogs(QWidget *owner) override;
    void freeFileDialogs() override;
    bool fileDialogsExist() const override;

    QString openFileName(const QString &filter) override;
    QString saveFileName(const QString &filter, int *filterIndex = nullptr) override;

private:
    QPointer<QWidget> boxOwner;
    QPointer<QFileDialog> openDialog;
    QPointer<QFileDialog> saveDialog;
    int saveFilterIndex = 1;  // counted from 1
    QString lastSaveName;     // the full path last chosen in the save dialog
};

} // namespace sorrelby
