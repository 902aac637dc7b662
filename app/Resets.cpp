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

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorrelby {

namespace {

using Rows = std::vector<const ParameterMember *>;

// The rows of a reset's group, in the order the reset writes them.
Rows rowsNamed(const ParameterFamily &family, std::initializer_list<const char *> names)
{
    Rows rows;
    for (const char *name : names) {
        const auto row = std::find_if(family.begin(), family.end(),
                                      [name](const ParameterMember &member) { return std::strcmp(member.name, name) == 0; });
        if (row == family.end())
            throw std::logic_error(std::string("no parameter named ") + name);
        rows.push_back(&*row);
    }
    return rows;
}

void restoreDefaults(const Rows &rows, Simulation &sim)
{
    for (const ParameterMember *row : rows)
        row->variable.set(sim, row->variable.defaultValue(sim));
}

// Each edit shows its variable's text, in the order given.
void writeEditTexts(const Rows &rows, const Simulation &sim)
{
    for (const ParameterMember *row : rows)
        row->edit->setText(row->variable.text(sim));
}

// Each bar moves to its variable's value (in thousandths for the scaled
// bars), rounded down, in the order given; the value is read just before its
// bar moves, after the bars before it have run their change handlers.
void writePositions(const Rows &rows, const Simulation &sim)
{
    for (const ParameterMember *row : rows)
        row->bar->setPosition(floorToInt(row->variable.value(sim) * row->scale));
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
    const Rows rows =
        rowsNamed(parameters, {"RadiusOfReceptiveField", "ExponentialDecay", "DistanceToSoma", "Speed", "Period"});
    restoreDefaults(rows, sim);
    writeEditTexts(rows, sim);
    writePositions(rows, sim);
    CalculatePeriStimulusTimeHistogramButtonClick();
}

// Checking the circular type runs its handler (one stimulus stage) when the
// grating was selected, and unchecking the inversion runs its handler (one
// more) when the stimulus was inverted; the PSTH stage at the end runs the
// stimulus stage once more.
void TTamsellMainForm::ResetStimulusButtonClick()
{
    const Rows placement = rowsNamed(parameters, {"RadiusOfStimulus", "StimulusXOffset", "StimulusYOffset"});
    const Rows rotation = rowsNamed(parameters, {"StimulusRotationAngle"});
    restoreDefaults(placement, sim);
    sim.StimulusType = sim.DefaultStimulusType;
    restoreDefaults(rotation, sim);
    sim.InvertedStimulus = sim.DefaultInvertedStimulus;

    setRotationControlsVisible(false);
    setCheckedFromCode(*ui->CircularStimulusRadioButton, true);
    setCheckedFromCode(*ui->InvertedStimulusCheckBox, sim.InvertedStimulus != 0);

    writeEditTexts(placement, sim);
    writePositions(placement, sim);

    restoreDefaults(rotation, sim);
    writeEditTexts(rotation, sim);
    writePositions(rotation, sim);
    sim.StimulusRotationRadians = rotationRadians(sim.StimulusRotationAngle);

    CalculatePeriStimulusTimeHistogramButtonClick();
}

void TTamsellMainForm::ResetPSTHButtonClick()
{
    const Rows rows = rowsNamed(parameters, {"SpontaneousActivity", "TimeScale"});
    restoreDefaults(rows, sim);
    writeEditTexts(rows, sim);
    writePositions(rows, sim);
    CalculatePeriStimulusTimeHistogramButtonClick();
}

// Computes nothing. The bars end at the signal's off bin of the last PSTH
// stage; a bar that must clamp there and already stands there runs no change
// handler, and its variable and edit keep the default.
void TTamsellMainForm::ResetCircularExperimentButtonClick()
{
    const Rows rows = rowsNamed(parameters, {"PSTHBegin", "PSTHEnd"});
    restoreDefaults(rows, sim);
    writeEditTexts(rows, sim);
    for (const ParameterMember *row : rows)
        row->bar->setMax(sim.SignalOffBin);
    writePositions(rows, sim);
}

} // namespace sorrelby
