// The main window as it comes out of creation, the About and Exit commands,
// closing with the settings file, and errors that escape a handler.

#include "app/MainWindow.h"
#include "app/OutputImage.h"
#include "app/StringGrid.h"
#include "app/TrackBar.h"
#include "core/Simulation.h"
#include "support/OtherProgramsLock.h"
#include "support/ReadOnlyFile.h"
#include "support/ScriptedDialogs.h"
#include "support/SystemCallsKept.h"
#include "support/TestMain.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <memory>
#include <optional>
#include <stdexcept>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sorrelby;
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

// Opening this path is refused for lack of permission from now on, until the
// system-call table is put back; root would otherwise read any file.
void refuseOpening(const QString &path)
{
    static QByteArray refusedPath;
    refusedPath = QFile::encodeName(path);
    wholeFileSystemCalls().open = [](const char *name, int flags, mode_t mode) {
        if (refusedPath == name) {
            errno = EACCES;
            return -1;
        }
        return ::open(name, flags, mode);
    };
}

// A window on a settings path inside a temporary directory.
struct Fixture {
    explicit Fixture(const QString &fileName = QStringLiteral("sorrelby.ini"))
        : settingsPath(directory.filePath(fileName))
    {
    }

    TTamsellMainForm &create()
    {
        window = std::make_unique<TTamsellMainForm>(sim, dialogs, settingsPath);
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
    // the reading step: the error is shown, the window exists, no parameter
    // has been read and the About text stays empty.
    void unreadableSettingsFile()
    {
        Fixture f(QStringLiteral("settings-directory.ini"));
        QVERIFY(QDir().mkpath(f.settingsPath));
        TTamsellMainForm &window = f.create();

        QCOMPARE(f.dialogs.errors.size(), 1);
        QVERIFY2(f.dialogs.errors[0].contains(f.settingsPath), qPrintable(f.dialogs.errors[0]));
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

    // A settings file that cannot be written keeps the window open with
    // everything in place; a later close tries again.
    void closingWhenTheFileCannotBeWritten()
    {
        Fixture f(QStringLiteral("blocked/sorrelby.ini"));
        const QString blocker = f.directory.filePath(QStringLiteral("blocked"));
        writeFile(blocker, "a file where the directory should be");
        TTamsellMainForm &window = f.create();
        QVERIFY(f.dialogs.errors.isEmpty());
        window.show();
        f.sim.Speed = 5;

        QVERIFY(!window.close());
        QCOMPARE(f.dialogs.errors.size(), 1);
        QVERIFY2(f.dialogs.errors[0].contains(blocker), qPrintable(f.dialogs.errors[0]));
        QVERIFY(window.isVisible());
        QVERIFY(f.sim.picturesExist());
        QVERIFY(f.dialogs.fileDialogsExist());

        QVERIFY(QFile::remove(blocker));
        QVERIFY(window.close());
        QCOMPARE(f.dialogs.errors.size(), 1);
        QVERIFY(readAll(f.settingsPath).contains(QStringLiteral("Parameter1=5")));
        QVERIFY(!f.sim.picturesExist());
    }

    // A settings file made read-only while the program runs: the close shows
    // the error naming the file and the system's reason, the window stays open
    // and usable; once the file is writable again a close writes the change.
    void closingWhenTheFileIsReadOnly()
    {
        Fixture f;
        writeFile(f.settingsPath, "[PSTH]\nTimeScale=0.3\n");
        TTamsellMainForm &window = f.create();
        window.show();
        testing::ReadOnlyFile readOnly(f.settingsPath);
        if (!readOnly.effective())
            QSKIP("running as root on a file system without the immutable attribute");
        f.sim.TimeScale = 0.5;

        QVERIFY(!window.close());
        QCOMPARE(f.dialogs.errors.size(), 1);
        QVERIFY2(f.dialogs.errors[0].contains(f.settingsPath), qPrintable(f.dialogs.errors[0]));
        QVERIFY2(f.dialogs.errors[0].contains(readOnly.systemReason()), qPrintable(f.dialogs.errors[0]));
        QVERIFY(window.isVisible());
        QVERIFY(f.sim.picturesExist());
        QCOMPARE(readAll(f.settingsPath), QStringLiteral("[PSTH]\nTimeScale=0.3\n"));

        readOnly.release();
        QVERIFY(window.close());
        QCOMPARE(readAll(f.settingsPath), QStringLiteral("[PSTH]\nTimeScale=0.5\n"));
        QVERIFY(!f.sim.picturesExist());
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
