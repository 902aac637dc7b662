/*
 * Tests the parameter files: parameterFileName forcing the ".txt" extension, the saved key order
 * and kinds, SaveParameterFile writing thirteen keys from the controls' texts into an INI-style
 * file, and LoadParameterFile filling a Simulation. Saving asks a ParameterTextOf callback for
 * each SettingsKey's text, reads that text strictly as a number and writes it back as number text;
 * text that is no number throws ConvertError at that key. Loading takes the makeDefaultSimulation
 * values for every key the file lacks or that does not read as a number, and it stores nothing
 * when the file cannot be read.
 */
#include "io/ParameterFiles.h"

#include "FileTestSupport.h"
#include "core/ConvertError.h"
#include "core/Simulation.h"
#include "io/FileError.h"
#include "io/FileNames.h"

#include <QDir>
#include <QMap>

#include <cmath>

namespace sorrelby {
namespace {

using testing::fileErrorOf;
using testing::readBytes;
using testing::TempDirTest;
using testing::writeBytes;

// The controls' texts by key name, as the window would hand them over.
ParameterTextOf textsOf(const QMap<QString, QString> &texts)
{
    // Looks a key up by its key name alone, whatever its section; a name missing from the map
    // gives an empty QString.
    return [texts](const SettingsKey &key) { return texts.value(QString::fromLatin1(key.key)); };
}

// Texts in forms the window may hold: " 17 " with blanks, "1e1" in exponent form, "0.070" with a
// trailing zero.
const QMap<QString, QString> SomeTexts{
    {"RadiusOfReceptiveField", "120"}, {"ExponentialDecay", "0.070"}, {"DistanceToSoma", " 17 "},
    {"Parameter1", "1e1"},             {"Parameter2", "13.5"},        {"StimulusType", "2"},
    {"RadiusOfStimulus", "40"},        {"StimulusXOffset", "-5"},     {"StimulusYOffset", "12.25"},
    {"StimulusRotationAngle", "45"},   {"InvertedStimulus", "1"},     {"SpontaneousActivity", "0"},
    {"TimeScale", "0.5"},
};

// The thirteen keys as the texts above are written: read as numbers, written
// as number text again.
const char SomeTextsFile[] = "[ReceptiveField]\n"
                             "RadiusOfReceptiveField=120\n"
                             "ExponentialDecay=0.07\n"
                             "DistanceToSoma=17\n"
                             "Parameter1=10\n"
                             "Parameter2=13.5\n"
                             "\n"
                             "[Stimulus]\n"
                             "StimulusType=2\n"
                             "RadiusOfStimulus=40\n"
                             "StimulusXOffset=-5\n"
                             "StimulusYOffset=12.25\n"
                             "StimulusRotationAngle=45\n"
                             "InvertedStimulus=1\n"
                             "\n"
                             "[PSTH]\n"
                             "SpontaneousActivity=0\n"
                             "TimeScale=0.5\n";

TEST(ParameterFileName, TxtIsForced)
{
    // Only the last suffix is replaced ("params.v2.ini" keeps ".v2"), a name that starts with a
    // dot keeps that name whole, and a dot in a directory name does not count.
    const std::pair<const char *, const char *> cases[] = {
        {"/d/params", "/d/params.txt"},
        {"/d/params.png", "/d/params.txt"},
        {"/d/params.v2.ini", "/d/params.v2.txt"},
        {"/d/params.txt", "/d/params.txt"},
        {"/d/params.", "/d/params.txt"},
        {"/d/.params", "/d/.params.txt"},
        {"/d.old/params", "/d.old/params.txt"},
        {"/d/-my set ü.dat", "/d/-my set ü.txt"},
    };
    for (const auto &[chosen, saved] : cases)
        EXPECT_EQ(parameterFileName(QString::fromUtf8(chosen)), QString::fromUtf8(saved)) << chosen;
}

TEST(ParameterFileKeys, SavedOrderAndKinds)
{
    QStringList names;
    // Builds "section/key/kind" for each key, so one string comparison checks order, names and
    // kinds together.
    for (const SettingsKey *key : parameterKeysInSavedOrder())
        names << QStringLiteral("%1/%2/%3")
                     .arg(key->section, key->key, key->kind == SettingsKind::Integer ? "int" : "float");
    EXPECT_EQ(names.join(' ').toStdString(),
              "ReceptiveField/RadiusOfReceptiveField/float ReceptiveField/ExponentialDecay/float "
              "ReceptiveField/DistanceToSoma/float ReceptiveField/Parameter1/float "
              "ReceptiveField/Parameter2/float Stimulus/StimulusType/int Stimulus/RadiusOfStimulus/float "
              "Stimulus/StimulusXOffset/float Stimulus/StimulusYOffset/float "
              "Stimulus/StimulusRotationAngle/float Stimulus/InvertedStimulus/int "
              "PSTH/SpontaneousActivity/float PSTH/TimeScale/float");
}

class ParameterFilesTest : public TempDirTest {
protected:
    QString file = path("params.txt");
    // Each test gets a fresh default Simulation to load into.
    Simulation sim = makeDefaultSimulation();
};

TEST_F(ParameterFilesTest, SavesTheThirteenKeysAsNumberText)
{
    // The texts are read as numbers before they are written, so "0.070" becomes 0.07, " 17 "
    // becomes 17 and "1e1" becomes 10, as the expected file shows.
    SaveParameterFile(file, textsOf(SomeTexts));
    EXPECT_EQ(readBytes(file), SomeTextsFile);
}

// Another file's sections, keys and comments stay where they were; only the
// thirteen keys change (or are added at the end of their section).
TEST_F(ParameterFilesTest, SavingOverAFileKeepsEverythingElse)
{
    // An unrelated section and a comment, one of the thirteen keys beside a foreign key in
    // [Stimulus], and [ReceptiveField] placed after [Stimulus].
    writeBytes(file, "; my notes\n"
                     "[TamsellDemo]\nActivePage=3\n"
                     "[Stimulus]\nStimulusType=1\nColour=blue\n"
                     "[ReceptiveField]\nParameter2=99\n");
    SaveParameterFile(file, textsOf(SomeTexts));
    // Existing keys change in place (StimulusType=2, Parameter2=13.5), each section's missing keys
    // follow its last line in saved order, [PSTH] is added at the end, and a blank line now
    // precedes each section after the first.
    EXPECT_EQ(readBytes(file), "; my notes\n"
                               "[TamsellDemo]\nActivePage=3\n"
                               "\n"
                               "[Stimulus]\nStimulusType=2\nColour=blue\nRadiusOfStimulus=40\n"
                               "StimulusXOffset=-5\nStimulusYOffset=12.25\nStimulusRotationAngle=45\n"
                               "InvertedStimulus=1\n"
                               "\n"
                               "[ReceptiveField]\nParameter2=13.5\nRadiusOfReceptiveField=120\n"
                               "ExponentialDecay=0.07\nDistanceToSoma=17\nParameter1=10\n"
                               "\n"
                               "[PSTH]\nSpontaneousActivity=0\nTimeScale=0.5\n");
}

// The strict reading stops the save at the key whose text is no number.
TEST_F(ParameterFilesTest, TextThatIsNoNumberEndsTheSaveAtItsKey)
{
    // keysWritten is the count of "=" in the file after the failure, that is the keys saved before
    // the failing one.
    struct Case {
        const char *key;
        QString text;
        const char *message;
        int keysWritten;
    };
    // In saved order Parameter2 is fifth, so four keys precede it; Parameter1 is fourth (three),
    // StimulusType sixth (five), TimeScale last of thirteen (twelve). The empty QString and a lone
    // "-" fail as floats, "2.0" fails as an integer.
    const Case cases[] = {
        {"Parameter2", QString(), "\"\" is an invalid float", 4},
        {"Parameter1", "1,5", "\"1,5\" is an invalid float", 3},
        {"StimulusType", "2.0", "\"2.0\" is an invalid integer", 5},
        {"TimeScale", "-", "\"-\" is an invalid float", 12},
    };
    for (const Case &c : cases) {
        // Removes the previous case's partial file, so the count covers only this save.
        QFile::remove(file);
        QMap<QString, QString> texts = SomeTexts;
        texts[c.key] = c.text;
        try {
            SaveParameterFile(file, textsOf(texts));
            ADD_FAILURE() << c.key << ": no error";
        } catch (const ConvertError &error) {
            EXPECT_EQ(error.message().toStdString(), c.message);
        }
        // The keys before the failing one reach the file even though the save threw.
        const QByteArray written = readBytes(file);
        EXPECT_EQ(written.count('='), c.keysWritten) << c.key << "\n" << written.toStdString();
        // The failing key itself never reaches the file.
        EXPECT_FALSE(written.contains(QByteArray(c.key) + '=')) << c.key;
    }
}

TEST_F(ParameterFilesTest, FileThatCannotBeCreatedFails)
{
    // A plain file where a directory is needed; only its path is checked in the message, not the
    // exact wording.
    writeBytes(path("not-a-directory"), "x");
    const QString inside = path("not-a-directory/params.txt");
    EXPECT_TRUE(fileErrorOf([&] { SaveParameterFile(inside, textsOf(SomeTexts)); }).contains(path("not-a-directory")));
}

// Every key that the file holds, and the defaults (not the values held
// before) for the keys it lacks; the graphics engine is never read.
TEST_F(ParameterFilesTest, LoadReadsSeventeenKeysWithTheirDefaults)
{
    // Section and key names in another letter case still read, and the linuxgraphicsengine section
    // is present but must be ignored.
    writeBytes(file, "[linuxgraphicsengine]\nlinux_graphics_engine=2\n"
                     "[receptivefield]\nparameter2=7.5\n"
                     "[Stimulus]\nStimulusType=2\nStimulusRotationAngle=45\n"
                     "[TamsellDemo]\nActivePage=3\n"
                     "[CircularStimulusExperiment]\nturn_off_signal_PSTH_response=70\n"
                     "begin_PSTH_circular_stimulus_of_variable_radius_experiment=5\n"
                     "end_PSTH_circular_stimulus_of_variable_radius_experiment=50\n");
    // Values away from the defaults in keys the file lacks, so the checks show that loading sets
    // them back to the defaults.
    for (double *value : {&sim.RadiusOfReceptiveField, &sim.DistanceToSoma, &sim.ExponentialDecay, &sim.Speed,
                          &sim.RadiusOfStimulus, &sim.StimulusXOffset, &sim.StimulusYOffset,
                          &sim.SpontaneousActivity, &sim.TimeScale})
        *value = -99;
    // Set to 1 here, yet InvertedStimulus must read 0 after loading because the file lacks it.
    sim.InvertedStimulus = 1;
    // Must come through the load unchanged, because the graphics engine key is never read.
    sim.LinuxGraphicsEngine = 7;

    LoadParameterFile(file, sim);

    const Simulation defaults = makeDefaultSimulation();
    // parameter2 in the file is stored in Period, StimulusType=2 as stGrating, and ActivePage=3 as
    // pgPSTH.
    EXPECT_EQ(sim.Period, 7.5);
    EXPECT_EQ(sim.StimulusType, stGrating);
    EXPECT_EQ(sim.StimulusRotationAngle, 45);
    EXPECT_EQ(sim.ActivePageNumber, pgPSTH);
    EXPECT_EQ(sim.SignalOffBin, 70);
    EXPECT_EQ(sim.PSTHBegin, 5);
    EXPECT_EQ(sim.PSTHEnd, 50);
    EXPECT_EQ(sim.RadiusOfReceptiveField, defaults.RadiusOfReceptiveField);
    EXPECT_EQ(sim.DistanceToSoma, defaults.DistanceToSoma);
    EXPECT_EQ(sim.ExponentialDecay, defaults.ExponentialDecay);
    EXPECT_EQ(sim.Speed, defaults.Speed);
    EXPECT_EQ(sim.RadiusOfStimulus, defaults.RadiusOfStimulus);
    EXPECT_EQ(sim.StimulusXOffset, defaults.StimulusXOffset);
    EXPECT_EQ(sim.StimulusYOffset, defaults.StimulusYOffset);
    EXPECT_EQ(sim.InvertedStimulus, 0);
    EXPECT_EQ(sim.SpontaneousActivity, defaults.SpontaneousActivity);
    EXPECT_EQ(sim.TimeScale, defaults.TimeScale);
    EXPECT_EQ(sim.LinuxGraphicsEngine, 7);
}

// A saved file loads back to the values its texts stand for, and resets the
// page and the bin range that it does not hold.
TEST_F(ParameterFilesTest, SavedFileLoadsBack)
{
    SaveParameterFile(file, textsOf(SomeTexts));
    // Page and bin range set away from their defaults; a saved file holds none of them, so the
    // load must set them back.
    sim.ActivePageNumber = pgExperiment;
    sim.PSTHBegin = 3;
    sim.PSTHEnd = 9;
    LoadParameterFile(file, sim);
    EXPECT_EQ(sim.RadiusOfReceptiveField, 120);
    EXPECT_EQ(sim.ExponentialDecay, 0.07);
    EXPECT_EQ(sim.DistanceToSoma, 17);
    // Parameter1's text "1e1" was saved as 10 and loads into Speed.
    EXPECT_EQ(sim.Speed, 10);
    EXPECT_EQ(sim.Period, 13.5);
    EXPECT_EQ(sim.StimulusType, stGrating);
    EXPECT_EQ(sim.RadiusOfStimulus, 40);
    EXPECT_EQ(sim.StimulusXOffset, -5);
    EXPECT_EQ(sim.StimulusYOffset, 12.25);
    EXPECT_EQ(sim.StimulusRotationAngle, 45);
    EXPECT_EQ(sim.InvertedStimulus, 1);
    EXPECT_EQ(sim.SpontaneousActivity, 0);
    EXPECT_EQ(sim.TimeScale, 0.5);
    EXPECT_EQ(sim.ActivePageNumber, pgReceptiveField);
    EXPECT_EQ(sim.SignalOffBin, 0);
    EXPECT_EQ(sim.PSTHBegin, 0);
    EXPECT_EQ(sim.PSTHEnd, 30);
}

TEST_F(ParameterFilesTest, MissingFileGivesEveryDefault)
{
    sim.Period = 1;
    sim.ActivePageNumber = pgPSTH;
    // A missing file is no error: every key takes its default, Period goes from 1 back to 13, and
    // the file is not created.
    LoadParameterFile(path("no such file.txt"), sim);
    EXPECT_EQ(sim.Period, 13);
    EXPECT_EQ(sim.ActivePageNumber, pgReceptiveField);
    EXPECT_FALSE(QFile::exists(path("no such file.txt")));
}

TEST_F(ParameterFilesTest, FileThatCannotBeReadStoresNothing)
{
    const QString directory = path("a directory.txt");
    // A directory named like a parameter file cannot be read; the error names it, and Period keeps
    // its 1, so a failed read stores nothing.
    ASSERT_TRUE(QDir().mkpath(directory));
    sim.Period = 1;
    EXPECT_TRUE(fileErrorOf([&] { LoadParameterFile(directory, sim); }).contains(directory));
    EXPECT_EQ(sim.Period, 1);
}

// Files that are no parameter files load without a crash or a hang; what
// does not read as a number gives the default, and out-of-range values are
// stored as they are (the window clamps them when it applies them).
TEST_F(ParameterFilesTest, BadFilesLoad)
{
    // A repeating byte pattern: 7919 is odd, so each run of 256 indices gives every byte value
    // exactly once.
    QByteArray garbage(4096, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + 13) % 256);
    // In the NUL case the length 50 keeps the embedded NULs; "[Receptive\0Field]" does not match
    // the section name and "Parameter2=\0 7" does not read as a number, so Period and TimeScale
    // both take their defaults.
    const std::pair<const char *, QByteArray> cases[] = {
        {"binary garbage", garbage},
        {"a megabyte in one line", QByteArray(1 << 20, 'x').prepend("[ReceptiveField]\nParameter2=")},
        {"NUL bytes", QByteArray("[Receptive\0Field]\nParameter2=\0 7\n[PSTH]\nTimeScale=\0", 50)},
    };
    for (const auto &[name, bytes] : cases) {
        writeBytes(file, bytes);
        // Period is set to 1 before each load, so the check sees the default coming from that
        // load.
        sim.Period = 1;
        LoadParameterFile(file, sim);
        EXPECT_EQ(sim.Period, 13) << name;
        EXPECT_EQ(sim.TimeScale, 0.3) << name;
    }

    // A huge negative float, NaN, a negative stimulus type, minus infinity and the largest int32
    // page; each one is stored as it is.
    writeBytes(file, "[ReceptiveField]\nParameter2=-1E300\nParameter1=Nan\n"
                     "[Stimulus]\nStimulusType=-7\nRadiusOfStimulus=-Inf\n"
                     "[TamsellDemo]\nActivePage=2147483647\n");
    LoadParameterFile(file, sim);
    EXPECT_EQ(sim.Period, -1E300);
    EXPECT_TRUE(std::isnan(sim.Speed));
    EXPECT_EQ(sim.StimulusType, -7);
    EXPECT_EQ(sim.RadiusOfStimulus, -INFINITY);
    EXPECT_EQ(sim.ActivePageNumber, 2147483647);
}

} // namespace
} // namespace sorrelby
