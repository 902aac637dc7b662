// The program's own file dialogs (Qt's QFileDialog), used as a user would:
// a name typed into the name box and Enter.

#include "app/QtUserDialogs.h"
#include "support/TestMain.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

using namespace sorrelby;

namespace {

const QString PictureFilter = QStringLiteral("PNG image (*.png);;JPG image (*.jpg);;BMP image (*.bmp)");

// Runs the user's part once the modal file dialog is open; any question box
// that the dialog opens afterwards is counted and dismissed.
struct ScriptedUser {
    std::function<void(QFileDialog &dialog, QLineEdit &nameBox)> act;
    int questions = 0;
    bool dialogSeen = false;
    // The timers of one dialog's use end with it: arming for the next use, or
    // the end of the test, stops those still waiting. A dismissal left waiting
    // would fire in whatever runs next and close the dialog of a later use or
    // test in the middle of its user's part, which then typed into a dialog
    // already closed.
    std::unique_ptr<QObject> use;

    void armFor()
    {
        use = std::make_unique<QObject>();
        QTimer::singleShot(0, use.get(), [this] {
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
        QTimer::singleShot(50, use.get(), [this] {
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

// The program's windows that are still on screen, the owner aside.
QList<QWidget *> otherVisibleWindows(const QWidget &owner)
{
    QList<QWidget *> windows;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window != &owner)
            windows << window;
    }
    return windows;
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

    void closesClean_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("close");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("save, Enter with the completion list open") << true << "Enter in the list" << true;
        QTest::newRow("open, Enter with the completion list open") << false << "Enter in the list" << true;
        QTest::newRow("open, Enter after the list was closed") << false << "Esc, Enter" << true;
        QTest::newRow("save, Esc twice") << true << "Esc, Esc" << false;
        QTest::newRow("open, Cancel clicked with the list open") << false << "Cancel" << false;
        QTest::newRow("open, double click on the file") << false << "double click" << true;
    }

    // The user goes to a directory, types the full path of a file there until
    // the name box's completion list opens, and closes the dialog. Whichever
    // way it closes, only the owner is left on screen and the owner's next
    // click reaches its button.
    void closesClean()
    {
        QFETCH(bool, save);
        QFETCH(QString, close);
        QFETCH(bool, accepted);
        QTemporaryDir directory;
        const QString target = directory.filePath(QStringLiteral("picture.txt"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QWidget owner;
        auto *button = new QPushButton(QStringLiteral("Next"), &owner);
        owner.show();
        owner.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        QtUserDialogs dialogs;
        dialogs.createFileDialogs(&owner);

        bool listSeen = false;
        ScriptedUser user;
        user.act = [&](QFileDialog &dialog, QLineEdit &nameBox) {
            // The user types into the name box of the active dialog.
            dialog.activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), &dialog);
            QTest::mouseClick(&nameBox, Qt::LeftButton);
            QVERIFY(nameBox.hasFocus());
            typeAndPressEnter(nameBox, directory.path());
            auto *files = dialog.findChild<QAbstractItemView *>(QStringLiteral("listView"));
            QTRY_VERIFY(files->model()->rowCount(files->rootIndex()) == 1);
            // Typed letter by letter, as the list follows typing.
            nameBox.clear();
            QTest::keyClicks(&nameBox, target);
            QAbstractItemView *list = nameBox.completer()->popup();
            QTRY_VERIFY(list->isVisible());
            listSeen = true;
            if (close == "Enter in the list") {
                // The list takes the keyboard once the window system has
                // given its window the focus, which it reports after showing it.
                QTRY_VERIFY(list->isVisible() && QGuiApplication::focusWindow() == list->window()->windowHandle());
                // As the window system delivers it: to the list, which has the keyboard.
                QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
            } else if (close == "Esc, Enter") {
                QTest::keyClick(list, Qt::Key_Escape);
                QVERIFY(!list->isVisible());
                QTest::keyClick(&nameBox, Qt::Key_Return);
            } else if (close == "Esc, Esc") {
                QTest::keyClick(list, Qt::Key_Escape);
                QTest::keyClick(&nameBox, Qt::Key_Escape);
            } else if (close == "Cancel") {
                auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
                QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            } else if (close == "double click") {
                const QModelIndex index = files->model()->index(0, 0, files->rootIndex());
                const QPoint at = files->visualRect(index).center();
                QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, at);
            }
        };
        user.armFor();
        const QString chosen = save ? dialogs.saveFileName(QStringLiteral("TXT file (*.txt)"))
                                    : dialogs.openFileName(QStringLiteral("TXT file (*.txt)"));

        QVERIFY(user.dialogSeen);
        QVERIFY(listSeen);
        QCOMPARE(chosen, accepted ? target : QString());
        QCOMPARE(otherVisibleWindows(owner), QList<QWidget *>{});
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QSignalSpy clicks(button, &QPushButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks.size(), 1);
    }
};

SORRELBY_APP_TEST_MAIN(QtUserDialogsTest)
#include "test_qt_user_dialogs.moc"
