// The four reset buttons: each puts a group of parameters back to their
// defaults, first the variables, then the edit boxes, then the track bars,
// and for the stimulus also the type and inversion controls. Every control
// set from code runs its own change handler when its state changes, so the
// order of the writes below decides which handlers and stages run.

#include "app/MainWindow.h"

#include "app/GuardedHandler.h"

#include "app/ParamEdit.h"
#include "app/ParameterFamily.h"
#include "app/TrackBar.h"
#include "core/NumberText.h"
#include "core/Simulation.h"

#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace sorrelby {

namespace {

const ParameterMember &memberNamed(const ParameterFamily &family, const char *name)
{
    for (const ParameterMember &member : family) {
        if (std::strcmp(member.name, name) == 0)
            return member;
    }
    throw std::logic_error(std::string("no parameter named ") + name);
}

// Each edit shows its variable's text, in the order given.
void writeEditTexts(const ParameterFamily &family, const Simulation &sim, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const ParameterMember &member = memberNamed(family, name);
        member.edit->setText(member.variable.text(sim));
    }
}

struct BarValue {
    const char *name;
    double Simulation::*variable;
};

// Each bar moves to its variable's value (in thousandths for the scaled
// bars), rounded down, in the order given; the value is read just before its
// bar moves.
void writePositions(const ParameterFamily &family, const Simulation &sim, std::initializer_list<BarValue> bars)
{
    for (const BarValue &bar : bars) {
        const ParameterMember &member = memberNamed(family, bar.name);
        member.bar->setPosition(floorToInt(sim.*bar.variable * member.scale));
    }
}

} // namespace

void TTamsellMainForm::attachResetHandlers()
{
    connect(ui->ResetNeuronButton, &QPushButton::clicked, this, guarded(&TTamsellMainForm::ResetNeuronButtonClick));
    connect(ui->ResetStimulusButton, &QPushButton::clicked, this, guarded(&TTamsellMainForm::ResetStimulusButtonClick));
    connect(ui->ResetPSTHButton, &QPushButton::clicked, this, guarded(&TTamsellMainForm::ResetPSTHButtonClick));
    connect(ui->ResetCircularExperimentButton, &QPushButton::clicked, this,
            guarded(&TTamsellMainForm::ResetCircularExperimentButtonClick));
}

// The field's radius bar ends at the radius of the last build, so it may
// clamp; the PSTH stage then rebuilds the field from the edits written here
// and sets the radius it finds.
void TTamsellMainForm::ResetNeuronButtonClick()
{
    using S = Simulation;
    sim.RadiusOfReceptiveField = sim.DefaultRadiusOfReceptiveField;
    sim.ExponentialDecay = sim.DefaultExponentialDecay;
    sim.DistanceToSoma = sim.DefaultDistanceToSoma;
    sim.Speed = sim.DefaultSpeed;
    sim.Period = sim.DefaultPeriod;
    writeEditTexts(parameters, sim, {"RadiusOfReceptiveField", "ExponentialDecay", "DistanceToSoma", "Speed", "Period"});
    writePositions(parameters, sim,
                   {{"RadiusOfReceptiveField", &S::RadiusOfReceptiveField},
                    {"ExponentialDecay", &S::ExponentialDecay},
                    {"DistanceToSoma", &S::DistanceToSoma},
                    {"Speed", &S::Speed},
                    {"Period", &S::Period}});
    CalculatePeriStimulusTimeHistogramButtonClick();
}

// Checking the circular type runs its handler (one stimulus stage) when the
// grating was selected, and unchecking the inversion runs its handler (one
// more) when the stimulus was inverted; the PSTH stage at the end runs the
// stimulus stage once more.
void TTamsellMainForm::ResetStimulusButtonClick()
{
    using S = Simulation;
    sim.RadiusOfStimulus = sim.DefaultRadiusOfStimulus;
    sim.StimulusXOffset = sim.DefaultStimulusXOffset;
    sim.StimulusYOffset = sim.DefaultStimulusYOffset;
    sim.StimulusType = sim.DefaultStimulusType;
    sim.StimulusRotationAngle = sim.DefaultStimulusRotationAngle;
    sim.InvertedStimulus = sim.DefaultInvertedStimulus;

    setRotationControlsVisible(false);
    setCheckedFromCode(*ui->CircularStimulusRadioButton, true);
    setCheckedFromCode(*ui->InvertedStimulusCheckBox, sim.InvertedStimulus != 0);

    writeEditTexts(parameters, sim, {"RadiusOfStimulus", "StimulusXOffset", "StimulusYOffset"});
    writePositions(parameters, sim,
                   {{"RadiusOfStimulus", &S::RadiusOfStimulus},
                    {"StimulusXOffset", &S::StimulusXOffset},
                    {"StimulusYOffset", &S::StimulusYOffset}});

    sim.StimulusRotationAngle = sim.DefaultStimulusRotationAngle;
    writeEditTexts(parameters, sim, {"StimulusRotationAngle"});
    writePositions(parameters, sim, {{"StimulusRotationAngle", &S::StimulusRotationAngle}});
    sim.StimulusRotationRadians = rotationRadians(sim.StimulusRotationAngle);

    CalculatePeriStimulusTimeHistogramButtonClick();
}

void TTamsellMainForm::ResetPSTHButtonClick()
{
    using S = Simulation;
    sim.SpontaneousActivity = sim.DefaultSpontaneousActivity;
    sim.TimeScale = sim.DefaultTimeScale;
    writeEditTexts(parameters, sim, {"SpontaneousActivity", "TimeScale"});
    writePositions(parameters, sim, {{"SpontaneousActivity", &S::SpontaneousActivity}, {"TimeScale", &S::TimeScale}});
    CalculatePeriStimulusTimeHistogramButtonClick();
}

// Computes nothing. The bars end at the signal's off bin of the last PSTH
// stage; a bar that must clamp there and already stands there runs no change
// handler, and its variable and edit keep the default.
void TTamsellMainForm::ResetCircularExperimentButtonClick()
{
    sim.PSTHBegin = sim.DefaultPSTHBegin;
    sim.PSTHEnd = sim.DefaultPSTHEnd;
    writeEditTexts(parameters, sim, {"PSTHBegin", "PSTHEnd"});
    ui->PSTHbeginTrackBar->setMax(sim.SignalOffBin);
    ui->PSTHendTrackBar->setMax(sim.SignalOffBin);
    ui->PSTHbeginTrackBar->setPosition(sim.PSTHBegin);
    ui->PSTHendTrackBar->setPosition(sim.PSTHEnd);
}

} // namespace sorrelby
