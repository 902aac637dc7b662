#include "app/ParameterFamily.h"

#include "app/ParamEdit.h"
#include "app/TrackBar.h"
#include "core/NumberText.h"
#include "core/Simulation.h"

#include "ui_mainwindow.h"

#include <numbers>

namespace sorrelby {

ParameterVariable::ParameterVariable(double Simulation::*real)
    : real(real)
{
}

ParameterVariable::ParameterVariable(int Simulation::*integer)
    : integer(integer)
{
}

void ParameterVariable::setFromPosition(Simulation &sim, int position, int scale) const
{
    if (isInteger())
        sim.*integer = position;
    else
        sim.*real = scale == 1 ? double(position) : double(position) / double(scale);
}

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
    return {
        {"Period", ui.PeriodTrackBar, ui.PeriodEdit, &S::Period, 1, FromPosition, None, Stage::ReceptiveField},
        {"Speed", ui.SpeedTrackBar, ui.SpeedEdit, &S::Speed, 1, FromPosition, None, Stage::ReceptiveField},
        {"DistanceToSoma", ui.DistanceToSomaTrackBar, ui.DistanceToSomaEdit, &S::DistanceToSoma, 1, FromPosition,
         None, Stage::ReceptiveField},
        {"ExponentialDecay", ui.ExponentialDecayTrackBar, ui.ExponentialDecayEdit, &S::ExponentialDecay, 1000,
         FromPosition, None, Stage::ReceptiveField},
        // Display only: moved by the receptive-field stage, never released.
        {"RadiusOfReceptiveField", ui.RadiusOfReceptiveFieldTrackBar, ui.RadiusOfReceptiveFieldEdit,
         &S::RadiusOfReceptiveField, 1, FromPosition, None, Stage::None},
        {"RadiusOfStimulus", ui.RadiusOfStimulusTrackBar, ui.RadiusOfStimulusEdit, &S::RadiusOfStimulus, 1,
         ThroughEditText, StimulusPreview, Stage::Stimulus},
        {"StimulusXOffset", ui.StimulusXOffsetTrackBar, ui.StimulusXOffsetEdit, &S::StimulusXOffset, 1,
         FromPosition, StimulusPreview, Stage::Stimulus},
        {"StimulusYOffset", ui.StimulusYOffsetTrackBar, ui.StimulusYOffsetEdit, &S::StimulusYOffset, 1,
         FromPosition, StimulusPreview, Stage::Stimulus},
        {"StimulusRotationAngle", ui.RotationOfStimulusTrackBar, ui.RotationOfStimulusEdit,
         &S::StimulusRotationAngle, 1, FromPosition, RotationRadians, Stage::Stimulus},
        {"SpontaneousActivity", ui.SpontaneousActivityTrackBar, ui.SpontaneousActivityEdit,
         &S::SpontaneousActivity, 1, FromPosition, None, Stage::PSTH},
        {"TimeScale", ui.TimeScaleTrackBar, ui.TimeScaleEdit, &S::TimeScale, 1000, FromPosition, None, Stage::PSTH},
        // The experiment's bin range: no release handler.
        {"PSTHBegin", ui.PSTHbeginTrackBar, ui.PSTHbeginLabeledEdit, &S::PSTHBegin, 1, FromPosition, RangeMarkers,
         Stage::None},
        {"PSTHEnd", ui.PSTHendTrackBar, ui.PSTHendLabeledEdit, &S::PSTHEnd, 1, FromPosition, RangeMarkers,
         Stage::None},
    };
}

const ParameterMember *memberOfBar(const ParameterFamily &family, const TrackBar *bar)
{
    for (const ParameterMember &member : family) {
        if (member.bar == bar)
            return &member;
    }
    return nullptr;
}

double rotationRadians(double degrees)
{
    return static_cast<double>(static_cast<long double>(degrees) * std::numbers::pi_v<long double> / 180.0L);
}

} // namespace sorrelby
