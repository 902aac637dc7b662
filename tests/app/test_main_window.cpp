// The main window as it comes out of creation, the About and Exit commands,
// closing with the settings file, and errors that escape a handler.

#include "app/MainWindow.h"
#include "app/OutputImage.h"
#include "app/QtUserDialogs.h"
#include "app/StringGrid.h"
#include "app/TrackBar.h"
#include "core/Simulation.h"
#include "support/BoxGuard.h"
#include "support/OtherProgramsLock.h"
#include "support/ReadOnlyFile.h"
#include "support/ScriptedDialogs.h"
#include "support/SystemCallsKept.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sorrelby;
using sorrelby::test::BoxGuard;
using sorrelby::test::ScriptedDialogs;

namespace {

QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// How the start-up meets the settings file: read, or one of the ways it
// cannot be read.
enum class StartUpRead { Read, NoPermission, Busy, Folder, NamedPipe };

// What stands at a path, as far as a write or a replacement would change it.
struct PathState {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    timespec modified{};
    QByteArray bytes;  // of a regular file
};

PathState stateOf(const QString &path)
{
    PathState state;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return state;
    state.device = info.st_dev;
    state.inode = info.st_ino;
    state.mode = info.st_mode;
    state.modified = info.st_mtim;
    if (S_ISREG(info.st_mode)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            state.bytes = file.readAll();
    }
    return state;
}

void compareStates(const PathState &now, const PathState &before)
{
    QCOMPARE(now.bytes, before.bytes);
    QCOMPARE(now.device, before.device);
    QCOMPARE(now.inode, before.inode);
    QCOMPARE(now.mode, before.mode);
    QCOMPARE(now.modified.tv_sec, before.modified.tv_sec);
    QCOMPARE(now.modified.tv_nsec, before.modified.tv_nsec);
}

// The opens that `refused` picks fail for lack of permission from now on,
// until the system-call table is put back; root would otherwise open any file.
void refuseOpens(std::function<bool(const QByteArray &name, int flags)> refused)
{
    static std::function<bool(const QByteArray &, int)> picks;
    picks = std::move(refused);
    wholeFileSystemCalls().open = [](const char *name, int flags, mode_t mode) {
        if (picks(QByteArray(name), flags)) {
            errno = EACCES;
            return -1;
        }
        return ::open(name, flags, mode);
    };
}

void refuseOpening(const QString &path)
{
    refuseOpens([refusedPath = QFile::encodeName(path)](const QByteArray &name, int) { return name == refusedPath; });
}

// As a folder the user may not write: no file is created in it, under any
// name or none (O_TMPFILE).
void refuseCreatingIn(const QString &folder)
{
    refuseOpens([refusedFolder = QFile::encodeName(folder)](const QByteArray &name, int flags) {
        const bool creates = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
        return creates && (name == refusedFolder || name.startsWith(refusedFolder + '/'));
    });
}

// What keeps the settings from being saved at close.
enum class SaveBlock { CreationRefused, ReadOnlyFile, Busy, FolderAtThePath, FileWhereItsFolderShouldBe };

// A window on a settings path inside a temporary directory.
struct Fixture {
    explicit Fixture(const QString &fileName = QStringLiteral("sorrelby.ini"))
        : settingsPath(directory.filePath(fileName))
    {
    }

    // ownDialogs: the dialogs the window uses instead of the scripted ones.
    TTamsellMainForm &create(UserDialogs *ownDialogs = nullptr)
    {
        window = std::make_unique<TTamsellMainForm>(sim, ownDialogs ? *ownDialogs : dialogs, settingsPath);
        return *window;
    }

    template <typename T>
    T *control(const char *name) const
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }

    QTemporaryDir directory;
    QString settingsPath;
    Simulation sim;
    ScriptedDialogs dialogs;
    std::unique_ptr<TTamsellMainForm> window;
};

} // namespace

Q_DECLARE_METATYPE(StartUpRead)
Q_DECLARE_METATYPE(SaveBlock)

namespace {

// A cause that keeps the settings of a window that read them at start-up from
// being saved, set up once the window exists and taken away by remove().
class SaveBlocked {
public:
    SaveBlocked(SaveBlock cause, const Fixture &f)
        : cause(cause)
        , path(f.settingsPath)
        , folder(QFileInfo(path).absolutePath())
    {
        calls.emplace();
        wholeFileSystemCalls().lockWait = std::chrono::milliseconds(30);
        switch (cause) {
        case SaveBlock::CreationRefused:
            refuseCreatingIn(folder);
            reason = QStringLiteral("Permission denied");
            break;
        case SaveBlock::ReadOnlyFile:
            readOnly.emplace(path);
            reason = readOnly->systemReason();
            break;
        case SaveBlock::Busy:
            lock.emplace(path, LOCK_EX);
            reason = QStringLiteral("the file is busy");
            break;
        case SaveBlock::FolderAtThePath:
            QDir().mkpath(path);
            reason = QStringLiteral("file to open is a directory");
            break;
        case SaveBlock::FileWhereItsFolderShouldBe:
            named = folder;
            break;
        }
    }

    // False where the cause cannot be made here (a read-only file for root
    // on a file system without the immutable attribute).
    bool effective() const
    {
        return (!readOnly || readOnly->effective()) && (!lock || lock->held())
               && (cause != SaveBlock::FolderAtThePath || QFileInfo(path).isDir());
    }

    void remove()
    {
        calls.reset();
        if (readOnly)
            readOnly->release();
        if (lock)
            lock->release();
        if (cause == SaveBlock::FolderAtThePath)
            QDir().rmdir(path);
        if (cause == SaveBlock::FileWhereItsFolderShouldBe)
            QFile::remove(folder);
    }

    QString named;   // the file or folder the box names
    QString reason;  // the system's reason it gives; empty: not checked

private:
    SaveBlock cause;
    QString path;
    QString folder;
    std::optional<testing::SystemCallsKept> calls;
    std::optional<testing::ReadOnlyFile> readOnly;
    std::optional<testing::OtherProgramsLock> lock;
};

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void afterCreation()
    {
        Fixture f;
        TTamsellMainForm &window = f.create();
        auto *timer = f.control<QTimer>("Timer1");
        QVERIFY(!timer->isActive());
        window.show();
        // Showing the window arms the deferred start-up; held here, so that
        // what creation left is what the checks below see.
        QVERIFY(timer->isActive());
        timer->stop();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QCOMPARE(window.windowTitle(), QStringLiteral("Loading... Sorrelby"));
        QCOMPARE(window.centralWidget()->size(), QSize(1035, 644));
        QVERIFY(f.dialogs.errors.isEmpty());
        QVERIFY(f.dialogs.fileDialogsExist());
        QCOMPARE(f.dialogs.owner, &window);

        auto *pages = f.control<QTabWidget>("NeuronPageControl");
        QCOMPARE(pages->geometry(), QRect(521, 8, 506, 615));
        const QStringList names = {"ReceptiveFieldTabSheet", "StimulusTabSheet",
                                   "CircularStimulusOfVariableRadiusExperimentTabSheet", "PSTHTabSheet",
                                   "AboutTabSheet"};
        const QStringList captions = {"Receptive field", "Stimulus",
                                      "Circular stimulus of variable radius experiment",
                                      "Peri-stimulus-time-histogram (PSTH)", "About"};
        QCOMPARE(pages->count(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(pages->widget(i)->objectName(), names[i]);
            QCOMPARE(pages->tabText(i), captions[i]);
        }
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("PSTHTabSheet"));
        QVERIFY(pages->hasFocus());
        QCOMPARE(f.control<QPlainTextEdit>("AboutMemo")->geometry(), QRect(0, 0, 486, 595));

        QCOMPARE(f.control<QLabel>("SpeedEdit_Label")->text(), QStringLiteral("Parameter #1"));
        QCOMPARE(f.control<QLabel>("PeriodEdit_Label")->text(), QStringLiteral("Parameter #2"));
        QVERIFY(!f.control<QPushButton>("StopCircularStimulusOfVariableRadiusExperimentButton")->isEnabled());
        for (const char *hidden : {"CreateNeuronButton", "CreateStimulusButton",
                                   "CalculatePeriStimulusTimeHistogramButton"})
            QVERIFY2(f.control<QPushButton>(hidden)->isHidden(), hidden);

        QCOMPARE(timer->interval(), 100);

        auto *output = f.control<OutputImage>("OutputImage");
        QCOMPARE(output->geometry(), QRect(8, 8, 500, 500));
        QCOMPARE(output->picture().size(), QSize(500, 500));

        auto *psth = f.control<StringGrid>("PSTHStringGrid");
        QCOMPARE(psth->rowCount(), 1025);
        QCOMPARE(psth->colCount(), 2);
        QCOMPARE(psth->cell(0, 0), QStringLiteral("Time"));
        QCOMPARE(psth->cell(1, 0), QStringLiteral("Spike frequency"));
        QCOMPARE(psth->colWidth(1), 300);
        auto *experiment = f.control<StringGrid>("CircularStimulusOfVariableRadiusExperimentStringGrid");
        QCOMPARE(experiment->rowCount(), 1025);
        QCOMPARE(experiment->cell(0, 0), QStringLiteral("Radius of stimulus"));
        QCOMPARE(experiment->cell(1, 0), QStringLiteral("Average spike frequency"));
        QCOMPARE(experiment->colWidth(0), 100);
        QCOMPARE(experiment->colWidth(1), 300);

        // Menu items by name, with their captions.
        QCOMPARE(f.control<QAction>("menuLoadNeuronParameters")->text(), QStringLiteral("Load neuron parameters"));
        QCOMPARE(f.control<QAction>("MenuCopyPSTHData")->text(), QStringLiteral("Copy PSTH data to clipboard"));
        QCOMPARE(f.control<QAction>("MenuAbout")->text(), QStringLiteral("About"));

        // No settings file: every parameter takes its default, nothing computed.
        QCOMPARE(f.sim.Period, 13.0);
        QCOMPARE(f.sim.TimeScale, 0.3);
        QCOMPARE(f.sim.ActivePageNumber, 1);
        QCOMPARE(f.sim.Initialized, 0);
        QCOMPARE(int(f.sim.PSTHData.size()), 1024);
        QCOMPARE(int(f.sim.SortIndex.size()), 250000);
        QVERIFY(!QFile::exists(f.settingsPath));

        const QStringList about = f.control<QPlainTextEdit>("AboutMemo")->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(about.size(), 20);
        QCOMPARE(about[0], QStringLiteral("Sorrelby v. 2.6"));
        QCOMPARE(about[8], QString());
        QCOMPARE(about[13], QStringLiteral("Last updated: 2021-06-27"));
        QVERIFY(about[15].endsWith(QStringLiteral("at the address:")));
        QCOMPARE(about[18], QStringLiteral("INI file location:"));
        QCOMPARE(about[19], f.settingsPath);
    }

    void trackBarsAfterCreation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("frequency");
        QTest::addColumn<int>("position");
        QTest::newRow("radius of field") << "RadiusOfReceptiveFieldTrackBar" << 0 << 150 << 1 << 0;
        QTest::newRow("decay") << "ExponentialDecayTrackBar" << 0 << 1000 << 50 << 0;
        QTest::newRow("distance") << "DistanceToSomaTrackBar" << 0 << 50 << 1 << 0;
        QTest::newRow("speed") << "SpeedTrackBar" << 0 << 26 << 1 << 0;
        QTest::newRow("period") << "PeriodTrackBar" << 0 << 15 << 1 << 0;
        QTest::newRow("size") << "RadiusOfStimulusTrackBar" << 0 << 600 << 10 << 0;
        QTest::newRow("x offset") << "StimulusXOffsetTrackBar" << -250 << 250 << 10 << 0;
        QTest::newRow("y offset") << "StimulusYOffsetTrackBar" << -250 << 250 << 10 << 0;
        QTest::newRow("rotation") << "RotationOfStimulusTrackBar" << 0 << 180 << 10 << 0;
        QTest::newRow("spontaneous") << "SpontaneousActivityTrackBar" << 0 << 100 << 1 << 0;
        QTest::newRow("time scale") << "TimeScaleTrackBar" << 1 << 1000 << 50 << 1;
        QTest::newRow("begin") << "PSTHbeginTrackBar" << 0 << 100 << 1 << 0;
        QTest::newRow("end") << "PSTHendTrackBar" << 0 << 100 << 1 << 0;
    }

    void trackBarsAfterCreation()
    {
        QFETCH(QString, name);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, frequency);
        QFETCH(int, position);
        Fixture f;
        f.create();
        auto *bar = f.window->findChild<TrackBar *>(name);
        QVERIFY(bar);
        QCOMPARE(bar->min(), min);
        QCOMPARE(bar->max(), max);
        QCOMPARE(bar->frequency(), frequency);
        QCOMPARE(bar->position(), position);
    }

    // Help, About shows the About page without running the page handler.
    void aboutSelectsItsPageSilently()
    {
        Fixture f;
        f.create();
        auto *pages = f.control<QTabWidget>("NeuronPageControl");
        QSignalSpy pageChanges(pages, &QTabWidget::currentChanged);
        f.control<QAction>("MenuAbout")->trigger();
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("AboutTabSheet"));
        QCOMPARE(pageChanges.count(), 0);
    }

    // A settings file that exists but cannot be opened ends the creation at
    // the reading step: the error is shown in the real box, which belongs to
    // the window, the window exists, no parameter has been read and the About
    // text stays empty.
    void unreadableSettingsFile()
    {
        Fixture f(QStringLiteral("settings-directory.ini"));
        QVERIFY(QDir().mkpath(f.settingsPath));
        QtUserDialogs dialogs;
        BoxGuard boxes;
        boxes.answerWith([](QMessageBox &box) {
            box.accept();
            return true;
        });
        TTamsellMainForm &window = f.create(&dialogs);

        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY2(boxes.seen[0].text.contains(f.settingsPath), qPrintable(boxes.seen[0].text));
        QCOMPARE(boxes.seen[0].owner, &window);
        QCOMPARE(f.sim.Period, 0.0);
        QCOMPARE(f.sim.DefaultPeriod, 13.0);
        QCOMPARE(f.sim.ActivePageNumber, 1);
        QCOMPARE(f.sim.LinuxGraphicsEngine, 1);
        QVERIFY(f.sim.picturesExist());
        QCOMPARE(f.control<QPlainTextEdit>("AboutMemo")->toPlainText(), QString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Exit closes the window; with every value as stored (here: no file and
    // every value its default) the file is not even created. Closed before the
    // start-up's tick, the window never runs the start-up afterwards.
    void closingWithNothingChanged()
    {
        Fixture f;
        TTamsellMainForm &window = f.create();
        window.show();
        f.control<QAction>("menuExit")->trigger();

        QVERIFY(!window.isVisible());
        QVERIFY(!QFile::exists(f.settingsPath));
        QVERIFY(!f.sim.picturesExist());
        QVERIFY(!f.dialogs.fileDialogsExist());
        QVERIFY(f.dialogs.errors.isEmpty());

        QTest::qWait(300);
        QCOMPARE(f.sim.Initialized, 0);
        QVERIFY(!f.sim.picturesExist());
    }

    void closingWritesOnlyTheChangedValues()
    {
        Fixture f;
        writeFile(f.settingsPath, "; kept\n[Stimulus]\nStimulusType=2\n");
        TTamsellMainForm &window = f.create();
        QCOMPARE(f.sim.StimulusType, 2);
        window.show();
        f.sim.Period = 7;
        f.sim.ActivePageNumber = 3;
        QVERIFY(window.close());

        QCOMPARE(readAll(f.settingsPath),
                 QStringLiteral("; kept\n[Stimulus]\nStimulusType=2\n\n[TamsellDemo]\nActivePage=3\n\n"
                                "[ReceptiveField]\nParameter2=7\n"));
    }

    // A close that cannot save the settings asks the user, in one box that
    // names the file and the reason. "Keep open" leaves the window open and
    // usable with everything in place; once the cause is gone, a later close
    // writes the change and closes. "Close without saving" closes as a
    // successful close does. Either way the failed write changed nothing at
    // the path: a missing file stays missing. The first close of a row that
    // keeps the window open comes from the window's close button, the others
    // from File > Exit. Every close comes before the start-up's first tick;
    // where the tick is due, the event loop runs on past it after the close,
    // and the closed window, its pictures gone, never runs the start-up.
    void closingWhenTheSettingsCannotBeSaved_data()
    {
        QTest::addColumn<SaveBlock>("cause");
        QTest::addColumn<UnsavedCloseAnswer>("answer");
        QTest::addColumn<bool>("tickDue");
        const std::pair<const char *, SaveBlock> causes[] = {
            {"no right to create the file", SaveBlock::CreationRefused},
            {"a read-only file", SaveBlock::ReadOnlyFile},
            {"busy: another program's save in place held past the wait", SaveBlock::Busy},
            {"a folder at the path", SaveBlock::FolderAtThePath},
            {"a file where its folder should be", SaveBlock::FileWhereItsFolderShouldBe},
        };
        for (const auto &[name, cause] : causes) {
            QTest::addRow("%s, keep open", name) << cause << UnsavedCloseAnswer::KeepOpen << false;
            QTest::addRow("%s, close without saving", name)
                << cause << UnsavedCloseAnswer::CloseWithoutSaving << false;
        }
        QTest::newRow("no right to create the file, close without saving, the start-up's tick due")
            << SaveBlock::CreationRefused << UnsavedCloseAnswer::CloseWithoutSaving << true;
    }

    void closingWhenTheSettingsCannotBeSaved()
    {
        QFETCH(SaveBlock, cause);
        QFETCH(UnsavedCloseAnswer, answer);
        QFETCH(bool, tickDue);
        const bool folderBlocked = cause == SaveBlock::FileWhereItsFolderShouldBe;
        Fixture f(folderBlocked ? QStringLiteral("blocked/sorrelby.ini") : QStringLiteral("sorrelby.ini"));
        const QByteArray stored = "; the user's own\n[PSTH]\nTimeScale=0.3\n";
        if (folderBlocked)
            writeFile(f.directory.filePath(QStringLiteral("blocked")), "a file where the folder should be");
        else if (cause == SaveBlock::ReadOnlyFile || cause == SaveBlock::Busy)
            writeFile(f.settingsPath, stored);
        TTamsellMainForm &window = f.create();
        QVERIFY(f.dialogs.errors.isEmpty());
        window.show();
        f.sim.Period = 7;
        f.dialogs.closeUnsavedAnswers = {answer};

        std::optional<SaveBlocked> blocked(std::in_place, cause, f);
        if (!blocked->effective())
            QSKIP("this cause cannot be made here");
        const QString named = blocked->named.isEmpty() ? f.settingsPath : blocked->named;
        const PathState before = stateOf(f.settingsPath);
        if (answer == UnsavedCloseAnswer::KeepOpen)
            QVERIFY(!window.close());
        else
            f.control<QAction>("menuExit")->trigger();

        QCOMPARE(f.dialogs.closeUnsavedBoxes.size(), 1);
        const QString box = f.dialogs.closeUnsavedBoxes[0];
        QVERIFY2(box.contains(QStringLiteral("\"%1\"").arg(named)), qPrintable(box));
        QVERIFY2(box.contains(blocked->reason), qPrintable(box));
        QVERIFY2(box.endsWith(QStringLiteral("\n\nThe settings were not saved.")), qPrintable(box));
        QVERIFY(f.dialogs.errors.isEmpty());
        compareStates(stateOf(f.settingsPath), before);
        if (answer == UnsavedCloseAnswer::CloseWithoutSaving) {
            QVERIFY(!window.isVisible());
            QVERIFY(!f.sim.picturesExist());
            QVERIFY(!f.dialogs.fileDialogsExist());
            if (tickDue) {
                // Past the tick that showing the window armed.
                QTest::qWait(300);
                QCOMPARE(f.sim.Initialized, 0);
                QVERIFY(!f.sim.picturesExist());
            }
            return;
        }
        QVERIFY(window.isVisible());
        QVERIFY(f.sim.picturesExist());
        QVERIFY(f.dialogs.fileDialogsExist());

        blocked->remove();
        blocked.reset();
        f.control<QAction>("menuExit")->trigger();
        QVERIFY(!window.isVisible());
        QVERIFY(!f.sim.picturesExist());
        QCOMPARE(f.dialogs.closeUnsavedBoxes.size(), 1);
        const bool hadFile = cause == SaveBlock::ReadOnlyFile || cause == SaveBlock::Busy;
        QCOMPARE(readAll(f.settingsPath),
                 QString::fromUtf8((hadFile ? stored + "\n" : QByteArray()) + "[ReceptiveField]\nParameter2=7\n"));
    }

    // The real box, which belongs to the window: Enter and Escape keep the
    // window open, Alt+C closes it without saving.
    void closingBoxAnsweredByKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
        QTest::newRow("Alt+C") << int(Qt::Key_C) << int(Qt::AltModifier) << true;
    }

    void closingBoxAnsweredByKey()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, closes);
        Fixture f(QStringLiteral("blocked/sorrelby.ini"));
        const QString blocker = f.directory.filePath(QStringLiteral("blocked"));
        writeFile(blocker, "a file where the folder should be");
        QtUserDialogs dialogs;
        // Any box of the start-up fails the test: nothing answers it.
        BoxGuard boxes;
        TTamsellMainForm &window = f.create(&dialogs);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        f.sim.Period = 7;

        // Answers the box once it is active, as a user's keys reach it (Alt+C
        // is a shortcut of the active window).
        QStringList buttons;
        QString defaultButton;
        bool answered = false;
        boxes.answerWith([&](QMessageBox &box) {
            if (answered || !box.isActiveWindow())
                return true;
            for (QAbstractButton *button : box.buttons())
                buttons << button->text();
            defaultButton = box.defaultButton() ? box.defaultButton()->text() : QString();
            answered = true;
            QTest::keyClick(&box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            return true;
        });
        f.control<QAction>("menuExit")->trigger();

        QVERIFY(answered);
        QCOMPARE(boxes.seen.size(), 1);
        const QString text = boxes.seen[0].text;
        QCOMPARE(boxes.seen[0].owner, &window);
        QVERIFY2(text.contains(blocker), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("\n\nThe settings were not saved.")), qPrintable(text));
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QStringLiteral("&Close without saving"), QStringLiteral("Keep open")}));
        QCOMPARE(defaultButton, QStringLiteral("Keep open"));
        QCOMPARE(window.isVisible(), !closes);
        QCOMPARE(f.sim.picturesExist(), !closes);
        QCOMPARE(dialogs.fileDialogsExist(), !closes);
        QCOMPARE(QFileInfo(blocker).size(), qint64(33));
    }

    // A window whose start-up could not read the settings file never had the
    // user's values: its close leaves whatever stands at the path as it was,
    // even once the file could be read and written, and ends as a successful
    // close with no box of its own. A window that read the file writes its
    // changes at close as ever.
    void closingAfterTheStartUpsRead_data()
    {
        QTest::addColumn<StartUpRead>("startUp");
        QTest::addColumn<QString>("startUpReason");
        QTest::newRow("no permission") << StartUpRead::NoPermission << "Permission denied";
        QTest::newRow("busy: another program's save in place held past the wait")
            << StartUpRead::Busy << "the file is busy";
        QTest::newRow("a folder at the path") << StartUpRead::Folder << "file to open is a directory";
        QTest::newRow("a named pipe at the path") << StartUpRead::NamedPipe << "not a regular file";
        QTest::newRow("read: the changed value is written") << StartUpRead::Read << QString();
    }

    void closingAfterTheStartUpsRead()
    {
        QFETCH(StartUpRead, startUp);
        QFETCH(QString, startUpReason);
        Fixture f;
        const QByteArray stored = "; the user's own\n[TamsellDemo]\nActivePage=3\n\n[PSTH]\nTimeScale=7.25\n";
        if (startUp == StartUpRead::Folder)
            QVERIFY(QDir().mkpath(f.settingsPath));
        else if (startUp == StartUpRead::NamedPipe)
            QCOMPARE(::mkfifo(QFile::encodeName(f.settingsPath).constData(), 0644), 0);
        else
            writeFile(f.settingsPath, stored);
        const PathState before = stateOf(f.settingsPath);
        QVERIFY(before.inode != 0);

        {
            const testing::SystemCallsKept kept;
            wholeFileSystemCalls().lockWait = std::chrono::milliseconds(30);
            std::optional<testing::OtherProgramsLock> saving;
            if (startUp == StartUpRead::NoPermission)
                refuseOpening(f.settingsPath);
            if (startUp == StartUpRead::Busy) {
                saving.emplace(f.settingsPath, LOCK_EX);
                QVERIFY(saving->held());
            }
            f.create();
        }
        const QStringList startUpErrors = f.dialogs.errors;
        if (startUp == StartUpRead::Read) {
            QCOMPARE(startUpErrors, QStringList());
            QCOMPARE(f.sim.TimeScale, 7.25);
        } else {
            QCOMPARE(startUpErrors.size(), 1);
            QVERIFY2(startUpErrors[0].contains(f.settingsPath), qPrintable(startUpErrors[0]));
            QVERIFY2(startUpErrors[0].contains(startUpReason), qPrintable(startUpErrors[0]));
            QCOMPARE(f.sim.TimeScale, 0.0);
        }

        TTamsellMainForm &window = *f.window;
        window.show();
        f.sim.Period = 7;
        f.control<QAction>("menuExit")->trigger();

        QVERIFY(!window.isVisible());
        QVERIFY(!f.sim.picturesExist());
        QVERIFY(!f.dialogs.fileDialogsExist());
        QCOMPARE(f.dialogs.errors, startUpErrors);
        if (startUp == StartUpRead::Read)
            QCOMPARE(readAll(f.settingsPath), QString::fromUtf8(stored + "\n[ReceptiveField]\nParameter2=7\n"));
        else
            compareStates(stateOf(f.settingsPath), before);
    }

    // An exception that escapes a handler reaches the error box and the event
    // loop goes on.
    void exceptionInAHandlerIsReported()
    {
        Fixture f;
        f.create();
        auto *application = qobject_cast<Application *>(qApp);
        QVERIFY(application);
        application->setErrorDialogs(&f.dialogs);
        bool laterRan = false;
        QTimer::singleShot(0, f.window.get(), [] { throw std::runtime_error("\"x\" is an invalid float"); });
        QTimer::singleShot(1, f.window.get(), [&] { laterRan = true; });
        QTRY_VERIFY(laterRan);
        application->setErrorDialogs(nullptr);
        QCOMPARE(f.dialogs.errors, QStringList{QStringLiteral("\"x\" is an invalid float")});
    }
};

SORRELBY_APP_TEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
