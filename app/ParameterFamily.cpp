/*
 * Implements the table of numeric parameters. ParameterVariable reaches one Simulation member, and
 * its default, through member pointers: either a double pair or an int pair, with the other pair
 * left null. The rest of the app reads, parses, sets and formats values through it without knowing
 * which kind it holds. makeParameterFamily binds each row to widgets of the generated form, so
 * that form must outlive the returned rows. memberOfBar and memberOfVariable map a widget or
 * variable back to its row by linear search.
 */
#include "app/ParameterFamily.h"

#include "app/ParamEdit.h"
#include "app/TrackBar.h"
#include "core/NumberText.h"
#include "core/Simulation.h"

#include "ui_mainwindow.h"

#include <numbers>

namespace sorrelby {

// The int pointers stay null here, so isInteger() is false; the int constructor leaves real null,
// so isVariable() is false for every integer row.
ParameterVariable::ParameterVariable(double Simulation::*real, double Simulation::*realDefault)
    : real(real)
    , realDefault(realDefault)
{
}

ParameterVariable::ParameterVariable(int Simulation::*integer, int Simulation::*integerDefault)
    : integer(integer)
    , integerDefault(integerDefault)
{
}

double ParameterVariable::value(const Simulation &sim) const
{
    return isInteger() ? double(sim.*integer) : sim.*real;
}

double ParameterVariable::defaultValue(const Simulation &sim) const
{
    return isInteger() ? double(sim.*integerDefault) : sim.*realDefault;
}

// An integer row that fails tryReadInteger gives no value and never falls back to number text.
std::optional<double> ParameterVariable::read(const QString &text) const
{
    if (isInteger()) {
        if (const auto whole = tryReadInteger(text))
            return double(*whole);
        return std::nullopt;
    }
    return tryReadNumber(text);
}

double ParameterVariable::readStrict(const QString &text) const
{
    return isInteger() ? double(readInteger(text)) : readNumber(text);
}

// An integer row takes the position as is, whatever the scale; a double row with scale 1000 and
// position 250 becomes 0.25, while scale 1 skips the division.
void ParameterVariable::setFromPosition(Simulation &sim, int position, int scale) const
{
    if (isInteger())
        sim.*integer = position;
    else
        sim.*real = scale == 1 ? double(position) : double(position) / double(scale);
}

// Only the integer branch passes the value through floorToInt; a double row stores it unchanged.
void ParameterVariable::set(Simulation &sim, double value) const
{
    if (isInteger())
        sim.*integer = floorToInt(value);
    else
        sim.*real = value;
}

QString ParameterVariable::text(const Simulation &sim) const
{
    return isInteger() ? integerText(sim.*integer) : numberText(sim.*real);
}

ParameterFamily makeParameterFamily(Ui::TTamsellMainForm &ui)
{
    using S = Simulation;
    using enum ValueRoute;
    using enum ChangeEffect;
    using enum EnterOrder;
    // Fields per row: name, bar, edit, variable, scale, value route, change effect, release stage,
    // Enter order, Enter stage. RadiusOfReceptiveField runs no release stage but lists
    // ReceptiveField for Enter. The PSTH range rows are the only integer variables and run no
    // stage at all.
    return {
        {"Period", ui.PeriodTrackBar, ui.PeriodEdit, {&S::Period, &S::DefaultPeriod}, 1, FromPosition, None,
         Stage::ReceptiveField, BarFirst, Stage::ReceptiveField},
        {"Speed", ui.SpeedTrackBar, ui.SpeedEdit, {&S::Speed, &S::DefaultSpeed}, 1, FromPosition, None,
         Stage::ReceptiveField, BarFirst, Stage::ReceptiveField},
        {"DistanceToSoma", ui.DistanceToSomaTrackBar, ui.DistanceToSomaEdit,
         {&S::DistanceToSoma, &S::DefaultDistanceToSoma}, 1, FromPosition, None, Stage::ReceptiveField, BarFirst,
         Stage::ReceptiveField},
        {"ExponentialDecay", ui.ExponentialDecayTrackBar, ui.ExponentialDecayEdit,
         {&S::ExponentialDecay, &S::DefaultExponentialDecay}, 1000, FromPosition, None, Stage::ReceptiveField,
         ValueFirst, Stage::ReceptiveField},
        // Display only: moved by the receptive-field stage, never released;
        // its edit is disabled, so Enter never reaches it.
        {"RadiusOfReceptiveField", ui.RadiusOfReceptiveFieldTrackBar, ui.RadiusOfReceptiveFieldEdit,
         {&S::RadiusOfReceptiveField, &S::DefaultRadiusOfReceptiveField}, 1, FromPosition, None, Stage::None,
         BarFirst, Stage::ReceptiveField},
        {"RadiusOfStimulus", ui.RadiusOfStimulusTrackBar, ui.RadiusOfStimulusEdit,
         {&S::RadiusOfStimulus, &S::DefaultRadiusOfStimulus}, 1, ThroughEditText, StimulusPreview, Stage::Stimulus,
         BarFirst, Stage::Stimulus},
        {"StimulusXOffset", ui.StimulusXOffsetTrackBar, ui.StimulusXOffsetEdit,
         {&S::StimulusXOffset, &S::DefaultStimulusXOffset}, 1, FromPosition, StimulusPreview, Stage::Stimulus,
         BarFirst, Stage::Stimulus},
        {"StimulusYOffset", ui.StimulusYOffsetTrackBar, ui.StimulusYOffsetEdit,
         {&S::StimulusYOffset, &S::DefaultStimulusYOffset}, 1, FromPosition, StimulusPreview, Stage::Stimulus,
         BarFirst, Stage::Stimulus},
        {"StimulusRotationAngle", ui.RotationOfStimulusTrackBar, ui.RotationOfStimulusEdit,
         {&S::StimulusRotationAngle, &S::DefaultStimulusRotationAngle}, 1, FromPosition, RotationRadians,
         Stage::Stimulus, BarFirst, Stage::Stimulus},
        {"SpontaneousActivity", ui.SpontaneousActivityTrackBar, ui.SpontaneousActivityEdit,
         {&S::SpontaneousActivity, &S::DefaultSpontaneousActivity}, 1, FromPosition, None, Stage::PSTH, ValueFirst,
         Stage::PSTH},
        {"TimeScale", ui.TimeScaleTrackBar, ui.TimeScaleEdit, {&S::TimeScale, &S::DefaultTimeScale}, 1000,
         FromPosition, None, Stage::PSTH, ValueFirst, Stage::PSTH},
        // The experiment's bin range: no release handler, and Enter runs no
        // stage.
        {"PSTHBegin", ui.PSTHbeginTrackBar, ui.PSTHbeginLabeledEdit, {&S::PSTHBegin, &S::DefaultPSTHBegin}, 1,
         FromPosition, RangeMarkers, Stage::None, ValueFirst, Stage::None},
        {"PSTHEnd", ui.PSTHendTrackBar, ui.PSTHendLabeledEdit, {&S::PSTHEnd, &S::DefaultPSTHEnd}, 1, FromPosition,
         RangeMarkers, Stage::None, ValueFirst, Stage::None},
    };
}

// Returns the first row whose bar pointer matches.
const ParameterMember *memberOfBar(const ParameterFamily &family, const TrackBar *bar)
{
    for (const ParameterMember &member : family) {
        if (member.bar == bar)
            return &member;
    }
    return nullptr;
}

// Only double rows can match, so the integer PSTHBegin and PSTHEnd rows are never returned here.
const ParameterMember *memberOfVariable(const ParameterFamily &family, double Simulation::*variable)
{
    for (const ParameterMember &member : family) {
        if (member.variable.isVariable(variable))
            return &member;
    }
    return nullptr;
}

double rotationRadians(double degrees)
{
    // For example, 90 degrees gives pi/2, about 1.5708. The product and division are done in long
    // double and rounded to double once, at the end.
    return static_cast<double>(static_cast<long double>(degrees) * std::numbers::pi_v<long double> / 180.0L);
}

} // namespace sorrelby
