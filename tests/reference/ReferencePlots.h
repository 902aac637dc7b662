#pragma once

// The PSTH plot and the experiment plot drawn the straightforward way, into
// the simulation's pictures: every fill, bar, marker, axis, arrow head and
// tick written pixel by pixel from its coordinates, so a comparison with the
// production pictures catches a wrong coordinate, width or colour. Only the
// glyphs of the texts come from the painter itself.

#include "core/Simulation.h"

namespace sorrelby::reference {

// PSTHBitmap from PSTHData, TimeScale, SignalOffTime, SignalOffBin,
// PSTHEndTime and PSTHEndBin; sets PlotMargin, PlotLeft and PlotHeight.
void drawPSTHPlot(Simulation &sim);

// ExperimentBitmap from ExperimentData and RadiusOfReceptiveField; sets
// ExperimentXScale and ExperimentStepWidth.
void drawExperimentPlot(Simulation &sim);

} // namespace sorrelby::reference
