// The program's own file dialogs (Qt's QFileDialog), used as a user would:
// a name typed into the name box and Enter.

#include "app/QtUserDialogs.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace sorrelby;

namespace {

const QString PictureFilter = QStringLiteral("PNG image (*.png);;JPG image (*.jpg);;BMP image (*.bmp)");

// Runs the user's part once the modal file dialog is open; any question box
// that the dialog opens afterwards is counted and dismissed.
struct ScriptedUser {
    std::function<void(QFileDialog &dialog, QLineEdit &nameBox)> act;
    int questions = 0;
    bool dialogSeen = false;

    void armFor()
    {
        QTimer::singleShot(0, [this] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialogSeen = true;
            auto *nameBox = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(nameBox);
            act(*dialog, *nameBox);
            dismissQuestions();
        });
    }

    void dismissQuestions()
    {
        QTimer::singleShot(50, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                ++questions;
                box->reject();
            }
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
    }
};

// Replaces the name box's text as typing (or pasting) would, then presses
// Enter. QTest types ASCII only; insert() is the edit a keyboard makes.
void typeAndPressEnter(QLineEdit &nameBox, const QString &text)
{
    nameBox.selectAll();
    nameBox.insert(text);
    QTest::keyClick(&nameBox, Qt::Key_Return);
}

} // namespace

class QtUserDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // A full path typed into the name box is the file chosen, in another
    // directory than the dialog shows, with blanks and non-ASCII letters; an
    // existing file is taken without a question. The next use starts with
    // the last name and file type.
    void saveDialog()
    {
        QTemporaryDir directory;
        QWidget owner;
        QtUserDialogs dialogs;
        dialogs.createFileDialogs(&owner);
        const QString target = directory.filePath(QStringLiteral("my Größe picture.png"));
        QFile existing(target);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();

        ScriptedUser user;
        user.act = [&](QFileDialog &dialog, QLineEdit &nameBox) {
            QCOMPARE(dialog.nameFilters(), PictureFilter.split(QStringLiteral(";;")));
            dialog.selectNameFilter(QStringLiteral("JPG image (*.jpg)"));
            typeAndPressEnter(nameBox, target);
        };
        user.armFor();
        int filterIndex = 0;
        QCOMPARE(dialogs.saveFileName(PictureFilter, &filterIndex), target);
        QVERIFY(user.dialogSeen);
        QCOMPARE(filterIndex, 2);
        QCOMPARE(user.questions, 0);

        QString shownName;
        QString shownType;
        user.act = [&](QFileDialog &dialog, QLineEdit &nameBox) {
            shownName = nameBox.text();
            shownType = dialog.selectedNameFilter();
            QTest::keyClick(&nameBox, Qt::Key_Return);
        };
        user.armFor();
        filterIndex = 0;
        QCOMPARE(dialogs.saveFileName(PictureFilter, &filterIndex), target);
        QCOMPARE(shownName, QStringLiteral("my Größe picture.png"));
        QCOMPARE(shownType, QStringLiteral("JPG image (*.jpg)"));
        QCOMPARE(filterIndex, 2);
    }

    // Cancel gives an empty name.
    void cancelledSaveDialog()
    {
        QWidget owner;
        QtUserDialogs dialogs;
        dialogs.createFileDialogs(&owner);
        ScriptedUser user;
        user.act = [](QFileDialog &dialog, QLineEdit &) { dialog.reject(); };
        user.armFor();
        QCOMPARE(dialogs.saveFileName(QStringLiteral("TXT file (*.txt)")), QString());
        QVERIFY(user.dialogSeen);
    }

    // The open dialog takes a typed full path, even of a file that does not
    // exist (loading it gives the defaults).
    void openDialogTakesATypedPath()
    {
        QTemporaryDir directory;
        QWidget owner;
        QtUserDialogs dialogs;
        dialogs.createFileDialogs(&owner);
        const QString target = directory.filePath(QStringLiteral("-not there yet.txt"));
        ScriptedUser user;
        user.act = [&](QFileDialog &dialog, QLineEdit &nameBox) {
            QCOMPARE(dialog.nameFilters(), QStringList{QStringLiteral("TXT file (*.txt)")});
            typeAndPressEnter(nameBox, target);
        };
        user.armFor();
        QCOMPARE(dialogs.openFileName(QStringLiteral("TXT file (*.txt)")), target);
        QCOMPARE(user.questions, 0);
    }
};

SORRELBY_APP_TEST_MAIN(QtUserDialogsTest)
#include "test_qt_user_dialogs.moc"
