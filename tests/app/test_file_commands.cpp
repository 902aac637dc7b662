// The File and Edit menu commands through the real window: parameter files
// saved and loaded through real files, the result pictures and the PSTH bins
// saved and copied, and what a failing command reports.

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/OutputImage.h"
#include "app/ParamEdit.h"
#include "app/TrackBar.h"
#include "core/NumberText.h"
#include "io/PsthText.h"
#include "support/ReadOnlyFile.h"
#include "support/StageCounter.h"
#include "support/TestMain.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QImageReader>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtEndian>

#include <cmath>
#include <limits>

using namespace sorrelby;
using sorrelby::test::StageCounter;
using sorrelby::test::WindowFixture;

namespace {

// Drives the File and Edit menu commands of a started main window and checks the files, clipboard
// contents, captions, cursor and error messages they leave behind. CommandWindow wraps the window
// fixture so that errors escaping a menu handler reach the fixture's scripted error box, and it
// answers the save and open dialogs from queued answers. CaptionDuringPsthStage watches the hidden
// PSTH button to record the window caption each time that stage starts. Each test slot queues its
// dialog answers before calling choose, then reads back real files in the fixture's directory or
// the simulator state in sim. ParameterEdits lists the eleven edits whose shown text controlTexts
// compares between windows.
const char *const ParameterEdits[] = {
    "RadiusOfReceptiveFieldEdit", "ExponentialDecayEdit", "DistanceToSomaEdit", "SpeedEdit",
    "PeriodEdit",                 "RadiusOfStimulusEdit", "StimulusXOffsetEdit", "StimulusYOffsetEdit",
    "RotationOfStimulusEdit",     "SpontaneousActivityEdit", "TimeScaleEdit",
};

// Entries count from 1 in the answers' second number: in these tests 1 gives ".png", 2 gives
// ".jpg" and 3 gives ".bmp", whatever extension the typed name carries.
const QString PictureFilter = QStringLiteral("PNG image (*.png);;JPG image (*.jpg);;BMP image (*.bmp)");
const QString TextFilter = QStringLiteral("TXT file (*.txt)");

// Returns an empty array when the file cannot be opened, so a missing file fails the content
// checks rather than the read itself.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates first, so a shorter content fully replaces an earlier file of the same name.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Converts to 24-bit RGB so a decoded file or clipboard picture can be compared pixel by pixel
// with the simulator's pictures; bytes that do not decode give a null image.
QImage decodedRgb(const QByteArray &bytes, const char *format)
{
    return QImage::fromData(bytes, format).convertToFormat(QImage::Format_RGB888);
}

// A started window whose escaping errors reach its scripted error box, as
// they reach the real one in the program.
class CommandWindow : public WindowFixture {
public:
    // Starts the window before routing errors, and routes them only when the running application
    // is an Application.
    explicit CommandWindow(const QByteArray &settings = QByteArray())
        : WindowFixture(settings)
    {
        start();
        if (auto *application = qobject_cast<Application *>(qApp))
            application->setErrorDialogs(&dialogs);
    }
    // Clears the routing so the application no longer points at this fixture's dialogs once they
    // are destroyed.
    ~CommandWindow()
    {
        if (auto *application = qobject_cast<Application *>(qApp))
            application->setErrorDialogs(nullptr);
    }

    // Chooses the menu item through the event loop, so that an error leaving
    // its handler is shown as the program shows it.
    void choose(const char *action)
    {
        // QVERIFY2 names the missing action and returns from choose before it is triggered.
        QAction *item = control<QAction>(action);
        QVERIFY2(item, action);
        // The trigger is queued and then delivered at once by sendPostedEvents, so it runs inside
        // the application's event delivery rather than as a direct call, yet has finished before
        // choose returns.
        QMetaObject::invokeMethod(item, &QAction::trigger, Qt::QueuedConnection);
        QCoreApplication::sendPostedEvents(item, QEvent::MetaCall);
    }

    QString file(const QString &name) const { return directory.filePath(name); }

    // Every parameter control as it shows its value.
    QStringList controlTexts() const
    {
        QStringList texts;
        // Each line reads "Name=text", so two windows compare equal only when every edit shows the
        // same text and the three buttons agree.
        for (const char *edit : ParameterEdits)
            texts << QLatin1String(edit) + QLatin1Char('=') + control<ParamEdit>(edit)->text();
        texts << QStringLiteral("grating=%1").arg(control<QRadioButton>("GratingStimulusRadioButton")->isChecked());
        texts << QStringLiteral("circular=%1").arg(control<QRadioButton>("CircularStimulusRadioButton")->isChecked());
        texts << QStringLiteral("inverted=%1").arg(control<QCheckBox>("InvertedStimulusCheckBox")->isChecked());
        return texts;
    }
};

// Records the caption each time the PSTH stage starts (its hidden button is
// disabled while it runs).
class CaptionDuringPsthStage : public QObject {
public:
    // The filter object is a child of the window, and the button must exist under that name or the
    // call dereferences null.
    explicit CaptionDuringPsthStage(QWidget &window)
        : QObject(&window), window(window)
    {
        window.findChild<QPushButton *>(QStringLiteral("CalculatePeriStimulusTimeHistogramButton"))
            ->installEventFilter(this);
    }
    QStringList captions;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the change to disabled is recorded, which is when the PSTH stage starts;
        // re-enabling is ignored.
        if (event->type() == QEvent::EnabledChange && !static_cast<QWidget *>(watched)->isEnabled())
            captions << window.windowTitle();
        // Returning false lets the button still receive every event.
        return false;
    }

private:
    QWidget &window;
};

// StimulusType=2 selects the grating and ActivePage=3 the PSTH page (see loadingTheSettingsFile);
// Parameter1 and Parameter2 feed the speed and period edits, for example Parameter2=9 shows "9" in
// PeriodEdit.
const QByteArray GratingSettings = "[ReceptiveField]\nRadiusOfReceptiveField=120\nDistanceToSoma=20\n"
                                   "ExponentialDecay=0.07\nParameter1=12\nParameter2=14.5\n"
                                   "[Stimulus]\nRadiusOfStimulus=50\nStimulusXOffset=-10\nStimulusYOffset=5\n"
                                   "StimulusType=2\nStimulusRotationAngle=45\nInvertedStimulus=1\n"
                                   "[TamsellDemo]\nActivePage=3\n"
                                   "[PSTH]\nSpontaneousActivity=20\nTimeScale=0.5\n";

} // namespace

class FileCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Saved from one window and loaded into a fresh one: every control
    // alike, the grating at 45 degrees; the page and the bin range, which a
    // parameter file does not hold, return to their defaults. The loaded
    // values are applied under the caption "Loading... Sorrelby".
    void parametersRoundTrip()
    {
        CommandWindow source(GratingSettings);
        QVERIFY(source.control<QRadioButton>("GratingStimulusRadioButton")->isChecked());
        // The typed name has no extension and filter 1 is the text filter, so the file is written
        // as "my set.txt".
        source.dialogs.saveAnswers << std::pair(source.file(QStringLiteral("my set")), 1);
        source.choose("menuSaveNeuronParameters");
        QCOMPARE(source.dialogs.saveFilters, QStringList{TextFilter});
        QVERIFY(source.dialogs.errors.isEmpty());
        const QString saved = source.file(QStringLiteral("my set.txt"));
        QVERIFY(QFile::exists(saved));

        // The target starts on another page with a bin range of 5 to 20, so returning to the
        // receptive field page and 0 to 30 shows that loading resets both.
        CommandWindow target("[TamsellDemo]\nActivePage=4\n[CircularStimulusExperiment]\n"
                             "begin_PSTH_circular_stimulus_of_variable_radius_experiment=5\n"
                             "end_PSTH_circular_stimulus_of_variable_radius_experiment=20\n");
        // The windows must differ before loading, or the later equality would prove nothing.
        QVERIFY(source.controlTexts() != target.controlTexts());
        // Installed before the load so every PSTH stage run by applying the values is seen.
        CaptionDuringPsthStage captions(target.window());
        target.dialogs.openAnswers << saved;
        target.choose("menuLoadNeuronParameters");

        QVERIFY2(target.dialogs.errors.isEmpty(), qPrintable(target.dialogs.errors.join('|')));
        QCOMPARE(target.dialogs.openFilters, QStringList{TextFilter});
        QCOMPARE(target.controlTexts(), source.controlTexts());
        QCOMPARE(target.control<ParamEdit>("RotationOfStimulusEdit")->text(), QStringLiteral("45"));
        QCOMPARE(target.sim.StimulusType, int(stGrating));
        QCOMPARE(target.sim.StimulusRotationAngle, 45.0);
        QCOMPARE(target.sim.InvertedStimulus, 1);
        QCOMPARE(target.sim.ActivePageNumber, int(pgReceptiveField));
        QCOMPARE(target.control<QTabWidget>("NeuronPageControl")->currentWidget()->objectName(),
                 QStringLiteral("ReceptiveFieldTabSheet"));
        // With the page reset to the receptive field, the output shows that picture unchanged.
        QCOMPARE(target.control<OutputImage>("OutputImage")->picture(), target.sim.ReceptiveFieldBitmap);
        QCOMPARE(target.control<ParamEdit>("PSTHbeginLabeledEdit")->text(), QStringLiteral("0"));
        QCOMPARE(target.control<ParamEdit>("PSTHendLabeledEdit")->text(), QStringLiteral("30"));
        QVERIFY(!captions.captions.isEmpty());
        for (const QString &caption : captions.captions)
            QCOMPARE(caption, QStringLiteral("Loading... Sorrelby"));
        QCOMPARE(target.window().windowTitle(), QStringLiteral("Sorrelby"));
        // The same results as the window that saved them.
        QCOMPARE(target.sim.PSTHData, source.sim.PSTHData);
    }

    // A file without the stimulus type and angle loads as the disc at 0
    // degrees; keys that are missing take their defaults.
    void fileWithoutTypeAndAngleLoadsTheDisc()
    {
        CommandWindow f(GratingSettings);
        // Only Parameter2 is present: the period becomes 9, and the stimulus radius falls back to
        // its default 36 instead of keeping the 50 from GratingSettings.
        writeFile(f.file(QStringLiteral("old.txt")), "[ReceptiveField]\nParameter2=9\n");
        f.dialogs.openAnswers << f.file(QStringLiteral("old.txt"));
        f.choose("menuLoadNeuronParameters");
        QVERIFY(f.dialogs.errors.isEmpty());
        QVERIFY(f.control<QRadioButton>("CircularStimulusRadioButton")->isChecked());
        QVERIFY(!f.control<QCheckBox>("InvertedStimulusCheckBox")->isChecked());
        QCOMPARE(f.control<ParamEdit>("RotationOfStimulusEdit")->text(), QStringLiteral("0"));
        QCOMPARE(f.control<ParamEdit>("PeriodEdit")->text(), QStringLiteral("9"));
        QCOMPARE(f.control<ParamEdit>("RadiusOfStimulusEdit")->text(), QStringLiteral("36"));
    }

    // Loading the settings file itself restores the page and the bin range
    // too.
    void loadingTheSettingsFile()
    {
        CommandWindow f("[TamsellDemo]\nActivePage=3\n[CircularStimulusExperiment]\n"
                        "begin_PSTH_circular_stimulus_of_variable_radius_experiment=5\n"
                        "end_PSTH_circular_stimulus_of_variable_radius_experiment=20\n");
        // Page and start bin are moved away first, so reading PSTH and 5 afterwards can only come
        // from the loaded file.
        f.control<QTabWidget>("NeuronPageControl")->setCurrentWidget(f.control<QWidget>("StimulusTabSheet"));
        f.control<TrackBar>("PSTHbeginTrackBar")->setPosition(2);
        f.dialogs.openAnswers << f.settingsPath;
        f.choose("menuLoadNeuronParameters");
        QCOMPARE(f.sim.ActivePageNumber, int(pgPSTH));
        QCOMPARE(f.control<QTabWidget>("NeuronPageControl")->currentWidget()->objectName(),
                 QStringLiteral("PSTHTabSheet"));
        QCOMPARE(f.control<ParamEdit>("PSTHbeginLabeledEdit")->text(), QStringLiteral("5"));
        QCOMPARE(f.control<ParamEdit>("PSTHendLabeledEdit")->text(), QStringLiteral("20"));
    }

    // A typed value not yet accepted is saved as typed; the settings file at
    // close keeps the accepted one.
    void typedValueIsSavedAsTyped()
    {
        CommandWindow f;
        // The text is set directly and not accepted, so sim.Period keeps its default 13 while the
        // save writes 17.50 shortened to 17.5.
        f.control<ParamEdit>("PeriodEdit")->setText(QStringLiteral("17.50"));
        // ".dat" is replaced, not extended: the file is "typed.txt" and no "typed.dat" appears.
        f.dialogs.saveAnswers << std::pair(f.file(QStringLiteral("typed.dat")), 1);
        f.choose("menuSaveNeuronParameters");
        QVERIFY(readFile(f.file(QStringLiteral("typed.txt"))).contains("\nParameter2=17.5\n"));
        QVERIFY(!QFile::exists(f.file(QStringLiteral("typed.dat"))));
        QCOMPARE(f.sim.Period, 13.0);
        QVERIFY(f.window().close());
        // Closing writes the settings file, which must hold no Parameter2 key.
        QVERIFY(!readFile(f.settingsPath).contains("Parameter2"));
    }

    // A text that is no number at the fifth key ends the save there: the
    // first four keys are in the file, the rest not.
    void textThatIsNoNumberAtTheFifthKey()
    {
        CommandWindow f;
        // An empty PeriodEdit fails as the fifth key, Parameter2, after RadiusOfReceptiveField,
        // ExponentialDecay, DistanceToSoma and Parameter1 have been written with their defaults
        // 106, 0.05, 18 and 11.
        f.control<ParamEdit>("PeriodEdit")->setText(QString());
        f.dialogs.saveAnswers << std::pair(f.file(QStringLiteral("half")), 1);
        f.choose("menuSaveNeuronParameters");
        QCOMPARE(f.dialogs.errors, QStringList{QStringLiteral("\"\" is an invalid float")});
        QCOMPARE(readFile(f.file(QStringLiteral("half.txt"))),
                 QByteArray("[ReceptiveField]\nRadiusOfReceptiveField=106\nExponentialDecay=0.05\n"
                            "DistanceToSoma=18\nParameter1=11\n"));
    }

    // A parameter file that cannot be read: the error names it; nothing is
    // read or applied and the caption stays.
    void parameterFileThatCannotBeRead()
    {
        CommandWindow f;
        const QString unreadable = f.file(QStringLiteral("a directory.txt"));
        // A directory with a ".txt" name is chosen as the file, so opening it for reading fails.
        QVERIFY(QDir().mkpath(unreadable));
        StageCounter stages(f.window());
        CaptionDuringPsthStage captions(f.window());
        // A non-default period that survives the load shows nothing was applied.
        f.sim.Period = 12;
        f.dialogs.openAnswers << unreadable;
        f.choose("menuLoadNeuronParameters");
        QCOMPARE(f.dialogs.errors.size(), 1);
        QVERIFY2(f.dialogs.errors[0].contains(unreadable), qPrintable(f.dialogs.errors[0]));
        QCOMPARE(f.sim.Period, 12.0);
        // No stage may run at all when the read fails.
        QCOMPARE(stages.psth + stages.stimulus + stages.neuron, 0);
        QCOMPARE(f.window().windowTitle(), QStringLiteral("Sorrelby"));
    }

    // An error while the loaded values are applied still gives the caption
    // back.
    void errorWhileApplyingRestoresTheCaption()
    {
        CommandWindow f;
        writeFile(f.file(QStringLiteral("speed.txt")), "[ReceptiveField]\nParameter1=5\n");
        // Parameter1 moves the speed track bar, so this handler throws in the middle of applying
        // the file's values.
        QObject::connect(f.control<TrackBar>("SpeedTrackBar"), &TrackBar::changed, &f.window(),
                         [] { throw std::runtime_error("failure while applying"); });
        f.dialogs.openAnswers << f.file(QStringLiteral("speed.txt"));
        f.choose("menuLoadNeuronParameters");
        // The thrown text reaches the error box as it is, with nothing added.
        QCOMPARE(f.dialogs.errors, QStringList{QStringLiteral("failure while applying")});
        QCOMPARE(f.window().windowTitle(), QStringLiteral("Sorrelby"));
    }

    // Parameter files that are no parameter files load without a crash or a
    // hang: defaults for what does not read, values out of range corrected
    // as at start-up.
    void badParameterFilesLoad_data()
    {
        QTest::addColumn<QByteArray>("content");
        // 8192 bytes filled by a fixed formula, so the rows are the same on every run.
        QByteArray garbage(8192, '\0');
        for (int i = 0; i < garbage.size(); ++i)
            garbage[i] = char((i * 2654435761u) >> 13);
        QTest::newRow("binary garbage") << garbage;
        // 1,048,576 "[" characters and no line break.
        QTest::newRow("a megabyte in one line") << QByteArray(1 << 20, '[');
        // The explicit length 24 keeps the embedded NULs: 23 written characters plus the literal's
        // terminating NUL.
        QTest::newRow("NUL bytes") << QByteArray("\0[PSTH]\0\nTimeScale=\0\0\n\0", 24);
        QTest::newRow("every value out of range")
            << QByteArray("[ReceptiveField]\nRadiusOfReceptiveField=-1\nDistanceToSoma=-1E300\n"
                          "ExponentialDecay=-5\nParameter1=-Inf\nParameter2=Nan\n"
                          "[Stimulus]\nRadiusOfStimulus=-5\nStimulusXOffset=1E300\nStimulusYOffset=-1E300\n"
                          "StimulusType=9\nStimulusRotationAngle=-720\nInvertedStimulus=-3\n"
                          "[TamsellDemo]\nActivePage=99\n"
                          "[PSTH]\nSpontaneousActivity=-3\nTimeScale=-1\n"
                          "[CircularStimulusExperiment]\nturn_off_signal_PSTH_response=-8\n"
                          "begin_PSTH_circular_stimulus_of_variable_radius_experiment=2000\n"
                          "end_PSTH_circular_stimulus_of_variable_radius_experiment=-2000\n");
    }

    void badParameterFilesLoad()
    {
        QFETCH(QByteArray, content);
        CommandWindow f;
        writeFile(f.file(QStringLiteral("bad.txt")), content);
        f.dialogs.openAnswers << f.file(QStringLiteral("bad.txt"));
        f.choose("menuLoadNeuronParameters");
        QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('|')));
        QCOMPARE(f.window().windowTitle(), QStringLiteral("Sorrelby"));
        // Every edit in the window, not only the eleven listed, must show text that reads back as
        // a number.
        for (const ParamEdit *edit : f.window().findChildren<ParamEdit *>())
            QVERIFY2(tryReadNumber(edit->text()).has_value(), qPrintable(edit->objectName() + '=' + edit->text()));
        // Exactly one of the two stimulus buttons is checked.
        QVERIFY(f.control<QRadioButton>("CircularStimulusRadioButton")->isChecked()
                != f.control<QRadioButton>("GratingStimulusRadioButton")->isChecked());
        // Only this row checks corrected values: -1E300 becomes 1, -5 and -3 become 0, -1 becomes
        // 1, and type 9 falls back to the disc.
        if (QByteArray(QTest::currentDataTag()) == "every value out of range") {
            QCOMPARE(f.control<ParamEdit>("DistanceToSomaEdit")->text(), QStringLiteral("1"));
            QCOMPARE(f.control<ParamEdit>("RadiusOfStimulusEdit")->text(), QStringLiteral("0"));
            QCOMPARE(f.control<ParamEdit>("SpontaneousActivityEdit")->text(), QStringLiteral("0"));
            QCOMPARE(f.control<ParamEdit>("TimeScaleEdit")->text(), QStringLiteral("1"));
            QVERIFY(f.control<QRadioButton>("CircularStimulusRadioButton")->isChecked());
        } else {
            // The other rows must match a freshly started window, that is, every default.
            QCOMPARE(f.controlTexts(), CommandWindow().controlTexts());
        }
    }

    // Cancelling any dialog writes nothing and changes nothing.
    void cancelDoesNothing()
    {
        CommandWindow f;
        StageCounter stages(f.window());
        // No answers are queued, so each of the six dialogs gets none; the listing, stage counts,
        // errors and override cursor must all end as they began.
        const QStringList before = QDir(f.directory.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        for (const char *action : {"menuSaveNeuronParameters", "menuLoadNeuronParameters",
                                   "MenuSaveNeuronReceptiveFieldImage", "MenuSaveStimulusImage",
                                   "MenuSavePSTHimage", "MenuSavePSTHdata"})
            f.choose(action);
        QCOMPARE(QDir(f.directory.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);
        QCOMPARE(stages.psth + stages.stimulus + stages.neuron, 0);
        QVERIFY(f.dialogs.errors.isEmpty());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // Each picture command saves its result picture, never the output
    // picture with the PSTH range markers or the stimulus preview disc on it.
    void savedPicturesAreTheResultPictures()
    {
        CommandWindow f;
        // On the PSTH page a start bin of 10 draws range markers onto the output, so it no longer
        // equals the PSTH picture.
        f.control<QTabWidget>("NeuronPageControl")->setCurrentWidget(f.control<QWidget>("PSTHTabSheet"));
        f.control<TrackBar>("PSTHbeginTrackBar")->setPosition(10);
        const OutputImage *output = f.control<OutputImage>("OutputImage");
        QVERIFY(output->picture() != f.sim.PSTHBitmap);
        // ".bmp" is typed but filter 1 is chosen, so the file is written as PNG under "psth.png".
        f.dialogs.saveAnswers << std::pair(f.file(QStringLiteral("psth.bmp")), 1);
        f.choose("MenuSavePSTHimage");
        QCOMPARE(decodedRgb(readFile(f.file(QStringLiteral("psth.png"))), "png"), f.sim.PSTHBitmap);
        QVERIFY(!QFile::exists(f.file(QStringLiteral("psth.bmp"))));

        // The stimulus picture is copied before the radius moves, and the saved file must match
        // that copy.
        const QImage builtStimulus = f.sim.StimulusBitmap;
        f.control<TrackBar>("RadiusOfStimulusTrackBar")->setPosition(80);
        QVERIFY(output->picture() != f.sim.ReceptiveFieldBitmap);
        f.dialogs.saveAnswers << std::pair(f.file(QStringLiteral("stimulus")), 3);
        f.choose("MenuSaveStimulusImage");
        const QByteArray bmp = readFile(f.file(QStringLiteral("stimulus.bmp")));
        // Bytes 28 and 29 of a BMP hold the bits per pixel of its info header; 24 means no alpha
        // channel.
        QCOMPARE(qFromLittleEndian<quint16>(bmp.constData() + 28), quint16(24));
        QCOMPARE(decodedRgb(bmp, "bmp"), builtStimulus);

        f.dialogs.saveAnswers << std::pair(f.file(QStringLiteral("field.png")), 2);
        f.choose("MenuSaveNeuronReceptiveFieldImage");
        // JPEG is lossy, so only the size is compared, 500 by 500.
        const QImage jpeg = QImage::fromData(readFile(f.file(QStringLiteral("field.jpg"))), "jpeg");
        QCOMPARE(jpeg.size(), QSize(500, 500));

        // One dialog filter per picture command, three in all.
        QCOMPARE(f.dialogs.saveFilters, QStringList(3, PictureFilter));
        QVERIFY(f.dialogs.errors.isEmpty());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // The bins as the last computation left them, ".txt" forced.
    void psthDataFile()
    {
        CommandWindow f;
        f.sim.PSTHData[0] = 30;
        // A NaN bin is written as "Nan".
        f.sim.PSTHData[1] = std::numeric_limits<double>::quiet_NaN();
        f.dialogs.saveAnswers << std::pair(f.file(QStringLiteral("bins.csv")), 1);
        f.choose("MenuSavePSTHdata");
        const QByteArray text = readFile(f.file(QStringLiteral("bins.txt")));
        QVERIFY(text.startsWith("0, 30\r\n1, Nan\r\n2, "));
        // 1024 bins, one line each from index 0 to 1023, each ended by CR LF.
        QCOMPARE(text.count("\r\n"), 1024);
        // The last value is formatted with the same numberText the program uses, so the check
        // holds for whatever the computation left.
        QVERIFY(text.endsWith("\r\n1023, " + numberText(f.sim.PSTHData[1023]).toLatin1() + "\r\n"));
        QCOMPARE(f.dialogs.saveFilters, QStringList{TextFilter});
    }

    // Every save into a directory where no file can be made reports the file
    // and the reason through the error box, with the cursor back to normal
    // by then; nothing is created.
    void savesIntoADirectoryThatCannotBeWritten()
    {
        CommandWindow f;
        const QString locked = f.file(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(locked));
        testing::ReadOnlyFile readOnly(locked);
        // When the directory cannot be made read-only, nothing here would fail, so the test is
        // skipped instead.
        if (!readOnly.effective())
            QSKIP("running as root on a file system without the immutable attribute");
        QList<const QCursor *> cursorsWhileBoxOpen;
        // Records the override cursor each time an error box opens, to show the busy cursor is
        // already gone by then.
        f.dialogs.whileBoxOpen = [&](const QString &) { cursorsWhileBoxOpen << QGuiApplication::overrideCursor(); };

        // Each command is paired with the file name it should report: text files for parameters
        // and bins, ".png" from filter 1 for pictures.
        const std::pair<const char *, const char *> commands[] = {
            {"menuSaveNeuronParameters", "/set.txt"}, {"MenuSaveNeuronReceptiveFieldImage", "/set.png"},
            {"MenuSaveStimulusImage", "/set.png"},    {"MenuSavePSTHimage", "/set.png"},
            {"MenuSavePSTHdata", "/set.txt"},
        };
        for (const auto &[action, written] : commands) {
            // Cleared per command so each must report exactly one error of its own.
            f.dialogs.errors.clear();
            f.dialogs.saveAnswers << std::pair(locked + QStringLiteral("/set"), 1);
            f.choose(action);
            QCOMPARE(f.dialogs.errors.size(), 1);
            QVERIFY2(f.dialogs.errors[0].contains(locked + QLatin1String(written)), qPrintable(f.dialogs.errors[0]));
            QVERIFY2(f.dialogs.errors[0].contains(readOnly.systemReason()), qPrintable(f.dialogs.errors[0]));
        }
        readOnly.release();
        // Release and permissions come first, or the directory could not be listed or removed
        // afterwards.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Hidden entries count too, so not even a temporary file may be left behind.
        QCOMPARE(QDir(locked).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
        // Five boxes, one per command, each opened with no override cursor.
        QCOMPARE(cursorsWhileBoxOpen, QList<const QCursor *>(5, nullptr));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // Names with blanks, letters beyond ASCII or a leading "-" work for every
    // save and load.
    void unusualNames()
    {
        CommandWindow f(GratingSettings);
        for (const QString &name : {QStringLiteral("two words"), QStringLiteral("Größe ñ 図"), QStringLiteral("-x")}) {
            const QString base = f.file(name);
            // Three answers for the three saves that follow, each with the same base name.
            f.dialogs.saveAnswers << std::pair(base, 1) << std::pair(base, 1) << std::pair(base, 1);
            f.choose("menuSaveNeuronParameters");
            f.choose("MenuSavePSTHimage");
            f.choose("MenuSavePSTHdata");
            QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('|')));
            // The data save came after the parameter save, so ".txt" now holds the bins.
            QVERIFY(readFile(base + ".txt").startsWith("0, "));  // the data file replaced the parameters
            QCOMPARE(decodedRgb(readFile(base + ".png"), "png"), f.sim.PSTHBitmap);

            // The parameters are saved again so that the file loaded next is a parameter file.
            f.dialogs.saveAnswers << std::pair(base, 1);
            f.choose("menuSaveNeuronParameters");
            // A fresh window per name, loaded from the file written under that unusual name.
            CommandWindow target;
            target.dialogs.openAnswers << base + ".txt";
            target.choose("menuLoadNeuronParameters");
            QVERIFY(target.dialogs.errors.isEmpty());
            QCOMPARE(target.controlTexts(), f.controlTexts());
        }
    }

    // The Edit menu: the three result pictures as 24-bit BMP images under
    // "image/bmp" alone, the bins as the whole text with its three NULs under
    // "text/plain" alone; each copy replaces the last.
    void clipboardCopies()
    {
        CommandWindow f;
        f.control<QTabWidget>("NeuronPageControl")->setCurrentWidget(f.control<QWidget>("PSTHTabSheet"));
        f.control<TrackBar>("PSTHbeginTrackBar")->setPosition(10);
        f.sim.PSTHData[0] = 30;
        f.sim.PSTHData[1] = std::numeric_limits<double>::quiet_NaN();
        QClipboard *clipboard = QGuiApplication::clipboard();

        f.choose("MenuCopyPSTHData");
        const QMimeData *text = clipboard->mimeData(QClipboard::Clipboard);
        QCOMPARE(text->formats(), QStringList{QStringLiteral("text/plain")});
        const QByteArray bytes = text->data(QStringLiteral("text/plain"));
        // The clipboard separates index and value with a tab and a blank where the file uses a
        // comma and a blank; both take two bytes.
        QVERIFY(bytes.startsWith("0\t 30\r\n1\t Nan\r\n"));
        // The text ends with three NUL bytes after the last line.
        QVERIFY(bytes.endsWith(QByteArray("\r\n\0\0\0", 5)));
        QCOMPARE(bytes.count("\r\n"), 1024);
        // With separators of equal length, the clipboard text is the data file's size plus those
        // three NULs.
        QCOMPARE(bytes.size(), readFileSizeOfDataFile(f) + 3);

        // Each copy is compared with the simulator picture of the same name, not with the output
        // view.
        const std::pair<const char *, const QImage *> pictures[] = {
            {"MenuCopyPSTHImage", &f.sim.PSTHBitmap},
            {"MenuCopyNeuronFieldImage", &f.sim.ReceptiveFieldBitmap},
            {"MenuCopyStimulusImage", &f.sim.StimulusBitmap},
        };
        for (const auto &[action, picture] : pictures) {
            f.choose(action);
            const QMimeData *image = clipboard->mimeData(QClipboard::Clipboard);
            QCOMPARE(image->formats(), QStringList{QStringLiteral("image/bmp")});
            const QByteArray bmp = image->data(QStringLiteral("image/bmp"));
            QCOMPARE(qFromLittleEndian<quint16>(bmp.constData() + 28), quint16(24));
            QCOMPARE(decodedRgb(bmp, "bmp"), *picture);
        }

        // Copying the bins after the pictures leaves text only, so each copy replaces the whole
        // clipboard content.
        f.choose("MenuCopyPSTHData");
        QCOMPARE(clipboard->mimeData(QClipboard::Clipboard)->formats(), QStringList{QStringLiteral("text/plain")});
        QVERIFY(f.dialogs.errors.isEmpty());
    }

private:
    // Saves the same bins through the menu and returns the file's size in bytes.
    static qsizetype readFileSizeOfDataFile(CommandWindow &f)
    {
        f.dialogs.saveAnswers << std::pair(f.file(QStringLiteral("size")), 1);
        f.choose("MenuSavePSTHdata");
        return readFile(f.file(QStringLiteral("size.txt"))).size();
    }
};

SORRELBY_APP_TEST_MAIN(FileCommandsTest)
#include "test_file_commands.moc"
