/*
 * Tests the settings file. Its path follows the executable's name, and a read fills each of the
 * eighteen variables from its section and key, or from the default. A write puts down only values
 * that differ from the file, or from the defaults where the file lacks them. It appends missing
 * keys and sections, keeps foreign text and the letter case of names, and leaves the file itself
 * alone when nothing changed. The fixture points sim at a file in a temporary folder. nextStart
 * reads that file into fresh defaults the way a later start would, so each test can check what a
 * write leaves behind.
 */
#include "io/Settings.h"

#include "FileTestSupport.h"
#include "core/Simulation.h"
#include "io/FileError.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace sorrelby {
namespace {

using testing::fileErrorOf;
using testing::inodeOf;
using testing::readBytes;
using testing::ReadOnlyFile;
using testing::TempDirTest;
using testing::writeBytes;

// The eighteen variables of the settings file, listed by hand so that a wrong
// field in the keys table shows.
std::vector<std::pair<std::string, double>> parametersOf(const Simulation &sim)
{
    return {
        {"LinuxGraphicsEngine", sim.LinuxGraphicsEngine},
        {"RadiusOfReceptiveField", sim.RadiusOfReceptiveField},
        {"DistanceToSoma", sim.DistanceToSoma},
        {"ExponentialDecay", sim.ExponentialDecay},
        {"Speed", sim.Speed},
        {"Period", sim.Period},
        {"RadiusOfStimulus", sim.RadiusOfStimulus},
        {"StimulusXOffset", sim.StimulusXOffset},
        {"StimulusYOffset", sim.StimulusYOffset},
        {"StimulusType", sim.StimulusType},
        {"StimulusRotationAngle", sim.StimulusRotationAngle},
        {"InvertedStimulus", sim.InvertedStimulus},
        {"ActivePageNumber", sim.ActivePageNumber},
        {"SpontaneousActivity", sim.SpontaneousActivity},
        {"TimeScale", sim.TimeScale},
        {"SignalOffBin", sim.SignalOffBin},
        {"PSTHBegin", sim.PSTHBegin},
        {"PSTHEnd", sim.PSTHEnd},
    };
}

void scramble(Simulation &sim)
{
    // Every double gets -1234.5 and every int -77, so a read that leaves a variable alone shows as
    // a mismatch with the defaults.
    for (double *value : {&sim.RadiusOfReceptiveField, &sim.DistanceToSoma, &sim.ExponentialDecay, &sim.Speed,
                          &sim.Period, &sim.RadiusOfStimulus, &sim.StimulusXOffset, &sim.StimulusYOffset,
                          &sim.StimulusRotationAngle, &sim.SpontaneousActivity, &sim.TimeScale})
        *value = -1234.5;
    for (int *value : {&sim.LinuxGraphicsEngine, &sim.StimulusType, &sim.InvertedStimulus, &sim.ActivePageNumber,
                       &sim.SignalOffBin, &sim.PSTHBegin, &sim.PSTHEnd})
        *value = -77;
}

class SettingsTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The base SetUp runs first; from here on every ReadSettings and WriteSettings on sim uses
        // the test's own file.
        sim.IniFileName = file;
    }

    // What the next start reads from the file.
    Simulation nextStart() const
    {
        // Starting from defaults rather than from sim means a variable the file lacks comes back
        // as its default, not as the value the test set.
        Simulation next = makeDefaultSimulation();
        next.IniFileName = file;
        ReadSettings(next);
        return next;
    }

    QString file = path("sorrelby.ini");
    Simulation sim = makeDefaultSimulation();
    const Simulation defaults = makeDefaultSimulation();
};

TEST(SettingsPath, ExtensionOfTheFileNameBecomesIni)
{
    // Only the last suffix is replaced: "sim.tar.gz" gives "sim.tar.ini", a trailing dot gives
    // "sim.ini", a name that only starts with a dot keeps it, and a dot in a folder name is
    // ignored; the relative "tools/sim.run", like the empty string, gives just ".ini".
    const std::pair<const char *, const char *> cases[] = {
        {"/home/u/tools/sim", "/home/u/tools/sim.ini"},
        {"/home/u/tools/sim.run", "/home/u/tools/sim.ini"},
        {"/home/u/tools/sim.tar.gz", "/home/u/tools/sim.tar.ini"},
        {"/home/u/tools/sim.", "/home/u/tools/sim.ini"},
        {"/home/u/.sim", "/home/u/.sim.ini"},
        {"/home/u/.sim.run", "/home/u/.sim.ini"},
        {"/home/u.d/sim", "/home/u.d/sim.ini"},
        {"", ".ini"},
        {"tools/sim.run", ".ini"},
    };
    for (const auto &[executable, settings] : cases)
        EXPECT_EQ(settingsPathForExecutable(executable), settings) << executable;
}

TEST_F(SettingsTest, MissingFileReadsDefaultsAndIsNotCreated)
{
    scramble(sim);
    // The scrambled values are all replaced, so a missing file still sets every variable to its
    // default.
    ReadSettings(sim);
    EXPECT_EQ(parametersOf(sim), parametersOf(defaults));
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(SettingsTest, WritesChangedValuesInWrittenOrderAndReadsThemBack)
{
    sim.LinuxGraphicsEngine = geCanvasPixels;  // read, never written
    sim.RadiusOfReceptiveField = 101.5;
    sim.DistanceToSoma = 19;
    sim.ExponentialDecay = 0.07;
    sim.Speed = 12;
    sim.Period = 14.25;
    sim.RadiusOfStimulus = 40;
    sim.StimulusXOffset = -5;
    sim.StimulusYOffset = -12.5;
    sim.StimulusType = stGrating;
    sim.StimulusRotationAngle = 45;
    sim.InvertedStimulus = 1;
    sim.ActivePageNumber = pgPSTH;
    sim.SpontaneousActivity = 0;
    sim.TimeScale = 1.5E-7;
    sim.SignalOffBin = 120;
    sim.PSTHBegin = 5;
    sim.PSTHEnd = 60;
    WriteSettings(sim);
    // Sections come in a fixed order with a blank line between them. Speed and Period are stored
    // as Parameter1 and Parameter2, the page and the stimulus type as their numbers, and TimeScale
    // in exponent form with a capital E.
    EXPECT_EQ(readBytes(file), "[TamsellDemo]\n"
                               "ActivePage=3\n"
                               "\n"
                               "[ReceptiveField]\n"
                               "RadiusOfReceptiveField=101.5\n"
                               "DistanceToSoma=19\n"
                               "ExponentialDecay=0.07\n"
                               "Parameter1=12\n"
                               "Parameter2=14.25\n"
                               "\n"
                               "[Stimulus]\n"
                               "RadiusOfStimulus=40\n"
                               "StimulusXOffset=-5\n"
                               "StimulusYOffset=-12.5\n"
                               "StimulusType=2\n"
                               "StimulusRotationAngle=45\n"
                               "InvertedStimulus=1\n"
                               "\n"
                               "[PSTH]\n"
                               "SpontaneousActivity=0\n"
                               "TimeScale=1.5E-7\n"
                               "\n"
                               "[CircularStimulusExperiment]\n"
                               "turn_off_signal_PSTH_response=120\n"
                               "begin_PSTH_circular_stimulus_of_variable_radius_experiment=5\n"
                               "end_PSTH_circular_stimulus_of_variable_radius_experiment=60\n");

    Simulation expected = sim;
    // The engine was never written, so the next start gets the default geRawImage in its place.
    expected.LinuxGraphicsEngine = geRawImage;
    EXPECT_EQ(parametersOf(nextStart()), parametersOf(expected));
}

TEST_F(SettingsTest, GraphicsEngineIsReadButNeverWritten)
{
    sim.LinuxGraphicsEngine = geCanvasPixels;
    WriteSettings(sim);
    EXPECT_FALSE(QFile::exists(file));

    // A file written by hand may still set the engine, and the next start then reads it.
    writeBytes(file, "[LinuxGraphicsEngine]\nlinux_graphics_engine=2\n");
    EXPECT_EQ(nextStart().LinuxGraphicsEngine, geCanvasPixels);
}

TEST_F(SettingsTest, NothingChangedWritesNothing)
{
    WriteSettings(sim);  // ExponentialDecay 0.05 and every other value at its default
    EXPECT_FALSE(QFile::exists(file));

    // The line has spaces round the name and the value and a CR LF end, yet it still reads as 2.
    // Since the value is unchanged, neither the bytes nor the inode change, so the file is neither
    // rewritten nor replaced.
    const QByteArray content = "; mine\n\n[Stimulus]\n  StimulusType = 2  \r\n\n";
    writeBytes(file, content);
    const ino_t inode = inodeOf(file);
    sim.StimulusType = stGrating;
    WriteSettings(sim);
    EXPECT_EQ(readBytes(file), content);
    EXPECT_EQ(inodeOf(file), inode);
}

TEST_F(SettingsTest, OnlyTheStimulusTypeInTheFile)
{
    writeBytes(file, "[Stimulus]\nStimulusType=2\n");
    ReadSettings(sim);
    Simulation expected = defaults;
    expected.StimulusType = stGrating;
    EXPECT_EQ(parametersOf(sim), parametersOf(expected));

    sim.TimeScale = 0.5;
    sim.InvertedStimulus = 1;
    sim.RadiusOfStimulus = 40;
    sim.ActivePageNumber = pgExperiment;
    WriteSettings(sim);
    // Values the file lacks are appended: those of an existing section go after its last key, in
    // written order. Missing sections go after the existing ones, also in written order, so
    // [TamsellDemo] comes before [PSTH].
    EXPECT_EQ(readBytes(file), "[Stimulus]\n"
                               "StimulusType=2\n"
                               "RadiusOfStimulus=40\n"
                               "InvertedStimulus=1\n"
                               "\n"
                               "[TamsellDemo]\n"
                               "ActivePage=4\n"
                               "\n"
                               "[PSTH]\n"
                               "TimeScale=0.5\n");
    EXPECT_EQ(parametersOf(nextStart()), parametersOf(sim));
}

TEST_F(SettingsTest, ForeignContentSurvivesUnchanged)
{
    const QByteArray before = "; Sorrelby settings\n"
                              "[Window]\n"
                              "Left=10\n"
                              "\n"
                              "[ReceptiveField]\n"
                              "; the radius found last\n"
                              "RadiusOfReceptiveField=106\n"
                              "Colour=red\n"
                              "Parameter1=11\n"
                              "\n"
                              "[LinuxGraphicsEngine]\n"
                              "linux_graphics_engine=2\n";
    writeBytes(file, before);
    // Reading first makes the file's 106 and 11 current, so only Speed differs and only its
    // Parameter1 line is replaced; the comment lines, the foreign [Window] section and the unknown
    // Colour key stay as they were.
    ReadSettings(sim);
    sim.Speed = 12.5;
    WriteSettings(sim);
    QByteArray after = before;
    after.replace("Parameter1=11", "Parameter1=12.5");
    EXPECT_EQ(readBytes(file), after);
}

TEST_F(SettingsTest, NamesInAnotherLetterCaseReadAndKeepTheirCase)
{
    // Names match whatever their case; the rewritten line keeps the file's spelling, while the
    // added SpontaneousActivity uses the written one.
    writeBytes(file, "[stimulus]\nstimulustype=2\n\n[psth]\nTIMESCALE=0.5\n");
    ReadSettings(sim);
    EXPECT_EQ(sim.StimulusType, stGrating);
    EXPECT_EQ(sim.TimeScale, 0.5);

    sim.StimulusType = stCircular;
    sim.SpontaneousActivity = 20;
    WriteSettings(sim);
    EXPECT_EQ(readBytes(file), "[stimulus]\nstimulustype=1\n\n[psth]\nTIMESCALE=0.5\nSpontaneousActivity=20\n");
}

TEST_F(SettingsTest, ValuesThatDoNotReadBackAreWrittenAtEveryClose)
{
    // A value whose written text reads back as a different double still differs from the file at
    // the next close, so it is written again each time. Examples are 0.1 + 0.2 (read as 0.3) and
    // NaN (never equal to itself). By contrast, 0.3 and -Inf read back equal and are left alone.
    struct Case {
        const char *name;
        double Simulation::*variable;
        double value;
        const char *line;
        double readBack;
        bool rewrittenAtEveryClose;
    };
    const Case cases[] = {
        {"0.1 + 0.2", &Simulation::StimulusXOffset, 0.1 + 0.2, "StimulusXOffset=0.3\n", 0.3, true},
        {"NaN", &Simulation::Period, std::numeric_limits<double>::quiet_NaN(), "Parameter2=Nan\n", 0, true},
        {"0.3", &Simulation::StimulusXOffset, 0.3, "StimulusXOffset=0.3\n", 0.3, false},
        {"-Inf", &Simulation::Speed, -std::numeric_limits<double>::infinity(), "Parameter1=-Inf\n",
         -std::numeric_limits<double>::infinity(), false},
    };
    for (const Case &c : cases) {
        // Each case starts without a file, so the first close creates it with just this one
        // changed value.
        QFile::remove(file);
        Simulation closing = makeDefaultSimulation();
        closing.IniFileName = file;
        closing.*c.variable = c.value;
        WriteSettings(closing);
        EXPECT_TRUE(readBytes(file).contains(c.line)) << c.name;
        const ino_t inode = inodeOf(file);
        WriteSettings(closing);
        // A second close with the same values gets a new inode only when it rewrote the file.
        EXPECT_EQ(inodeOf(file) != inode, c.rewrittenAtEveryClose) << c.name;
        const double read = nextStart().*c.variable;
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(read)) << c.name;
        else
            EXPECT_EQ(read, c.readBack) << c.name;
    }
}

TEST_F(SettingsTest, ValuesOfTheWrongKindReadAsDefaults)
{
    // Comma decimals, trailing text, empty values, a $ prefix, quotes, doubled dots or signs are
    // each rejected here. So are fractions, exponents and NaN given for integers, and 2147483648,
    // one past the largest int.
    writeBytes(file, "[LinuxGraphicsEngine]\n"
                     "linux_graphics_engine=2.0\n"
                     "[ReceptiveField]\n"
                     "RadiusOfReceptiveField=2,5\n"
                     "DistanceToSoma=2.5x\n"
                     "ExponentialDecay=\n"
                     "Parameter1=$1F\n"
                     "Parameter2=abc\n"
                     "[Stimulus]\n"
                     "RadiusOfStimulus=\"2,5\"\n"
                     "StimulusXOffset=1..5\n"
                     "StimulusYOffset=--1\n"
                     "StimulusType=1.5\n"
                     "StimulusRotationAngle=0,5\n"
                     "InvertedStimulus=2147483648\n"
                     "[TamsellDemo]\n"
                     "ActivePage=2,0\n"
                     "[PSTH]\n"
                     "SpontaneousActivity=30 Hz\n"
                     "TimeScale=0.3.\n"
                     "[CircularStimulusExperiment]\n"
                     "turn_off_signal_PSTH_response=1e3\n"
                     "begin_PSTH_circular_stimulus_of_variable_radius_experiment=Nan\n"
                     "end_PSTH_circular_stimulus_of_variable_radius_experiment=\n");
    scramble(sim);
    ReadSettings(sim);
    // A rejected value sets the default rather than leaving the scrambled one.
    EXPECT_EQ(parametersOf(sim), parametersOf(defaults));
}

TEST_F(SettingsTest, ReadOnlyFileAbandonsTheCloseUntilItIsWritableAgain)
{
    sim.StimulusType = stGrating;
    WriteSettings(sim);
    const QByteArray before = readBytes(file);

    ReadOnlyFile readOnly(file);
    SKIP_UNLESS_READ_ONLY(readOnly);
    sim.TimeScale = 0.5;
    // The error names the file and the system's reason, and the old bytes stay; once the file is
    // writable again, the next close writes the pending TimeScale.
    EXPECT_EQ(fileErrorOf([&] { WriteSettings(sim); }),
              "Unable to create file \"" + file + "\": " + readOnly.systemReason());
    EXPECT_EQ(readBytes(file), before);

    readOnly.release();
    WriteSettings(sim);
    EXPECT_EQ(parametersOf(nextStart()), parametersOf(sim));
}

TEST_F(SettingsTest, UnreadableFileStoresNoValueAndWritesNothing)
{
    ASSERT_TRUE(QDir().mkpath(file));  // a directory cannot be opened as a file, even by root
    scramble(sim);
    const auto scrambled = parametersOf(sim);
    const QString expected = "Unable to open file \"" + file + "\": file to open is a directory";
    // Unlike a missing file, a file that exists but cannot be opened stores nothing: the scrambled
    // values stay, and the write reports the same open error before writing anything.
    EXPECT_EQ(fileErrorOf([&] { ReadSettings(sim); }), expected);
    EXPECT_EQ(parametersOf(sim), scrambled);
    EXPECT_EQ(fileErrorOf([&] { WriteSettings(sim); }), expected);
}

TEST_F(SettingsTest, MissingDirectoryIsCreatedAtClose)
{
    sim.IniFileName = path("new/dir/sorrelby.ini");
    sim.PSTHEnd = 40;
    // Both missing folders are made, and since only PSTHEnd differs, the new file holds just its
    // section.
    WriteSettings(sim);
    EXPECT_EQ(readBytes(sim.IniFileName),
              "[CircularStimulusExperiment]\nend_PSTH_circular_stimulus_of_variable_radius_experiment=40\n");

    writeBytes(path("plain"), "a file, not a directory");
    sim.IniFileName = path("plain/sorrelby.ini");
    // When a plain file sits where a folder is needed, the error names that path, not the settings
    // file.
    EXPECT_EQ(fileErrorOf([&] { WriteSettings(sim); }), "Unable to create directory \"" + path("plain") + "\"");
}

} // namespace
} // namespace sorrelby
