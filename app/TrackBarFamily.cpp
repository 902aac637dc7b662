// The parameter track bars: moving a bar stores its parameter and rewrites
// its edit box (and draws a preview for five of them); releasing it runs the
// stage the parameter belongs to. One implementation for every row of the
// parameter family.

#include "app/MainWindow.h"

#include "app/ParamEdit.h"
#include "app/Previews.h"
#include "app/TrackBar.h"
#include "core/NumberText.h"
#include "core/Simulation.h"

#include "ui_mainwindow.h"

namespace sorrelby {

void TTamsellMainForm::attachTrackBarHandlers()
{
    parameters = makeParameterFamily(*ui);
    for (const ParameterMember &member : parameters) {
        // Each connection keeps its own copy of the row.
        connect(member.bar, &TrackBar::changed, this, guarded([this, member] { trackBarChanged(member); }));
        if (member.releaseStage != Stage::None)
            connect(member.bar, &TrackBar::mouseUp, this, guarded([this, member] { trackBarReleased(member); }));
    }
    connect(ui->DistanceToSomaEdit, &QLineEdit::textChanged, this, guarded(&TTamsellMainForm::DistanceToSomaEditChange));
}

// Value, edit text, further effect; no stage runs and no stage flag changes.
// The radius of the stimulus goes through its edit text, and the rotation
// stores its radians before the edit text.
void TTamsellMainForm::trackBarChanged(const ParameterMember &member)
{
    const int position = member.bar->position();
    if (member.route == ValueRoute::ThroughEditText) {
        member.edit->setText(integerText(position));
        member.variable.set(sim, readNumber(member.edit->text()));
    } else {
        member.variable.setFromPosition(sim, position, member.scale);
        if (member.effect == ChangeEffect::RotationRadians)
            sim.StimulusRotationRadians = rotationRadians(sim.StimulusRotationAngle);
        member.edit->setText(member.variable.text(sim));
    }

    if (member.effect == ChangeEffect::StimulusPreview)
        drawPreviewDisc(*ui->OutputImage, sim.ReceptiveFieldBitmap, stimulusPreviewBox(sim));
    else if (member.effect == ChangeEffect::RangeMarkers)
        drawRangeMarkers(*ui->OutputImage, sim);
}

// Runs on every release of a button pressed on the bar, moved or not.
void TTamsellMainForm::trackBarReleased(const ParameterMember &member)
{
    runStage(member.releaseStage);
}

void TTamsellMainForm::runStage(Stage stage)
{
    switch (stage) {
    case Stage::ReceptiveField:
        CreateNeuronButtonClick();
        break;
    case Stage::Stimulus:
        CreateStimulusButtonClick();
        break;
    case Stage::PSTH:
        CalculatePeriStimulusTimeHistogramButtonClick();
        break;
    case Stage::None:
        break;
    }
}

void TTamsellMainForm::PSTHbeginTrackBarChange()
{
    trackBarChanged(*memberOfBar(parameters, ui->PSTHbeginTrackBar));
}

void TTamsellMainForm::PSTHendTrackBarChange()
{
    trackBarChanged(*memberOfBar(parameters, ui->PSTHendTrackBar));
}

// The edit of the distance to the soma carries a change handler that does
// nothing: writing its text from code has no further effect.
void TTamsellMainForm::DistanceToSomaEditChange()
{
}

} // namespace sorrelby
