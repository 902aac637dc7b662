#pragma once

// The one set of program-wide values: sizes, parameters with their defaults,
// derived values, flags, the twelve arrays and the four result pictures.
// One instance lives beside the main window for the whole run.

#include "core/PixelArray.h"
#include "core/StageMemo.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

namespace sorrelby {

// Page numbers follow the pictures, not the order of the tabs: the PSTH page
// is the fourth tab and number 3, the experiment page the third tab and 4.
// A value outside 1..4 (from a file) selects no page.
enum TPageNumber : int {
    pgReceptiveField = 1,
    pgStimulus = 2,
    pgPSTH = 3,
    pgExperiment = 4,
};

// A value outside 1 and 2 (from a file) is turned into stCircular before any
// stage sees it.
enum TStimulusType : int {
    stCircular = 1,
    stGrating = 2,
};

// Every value other than geCanvasPixels means geRawImage.
enum TGraphicsEngine : int {
    geRawImage = 1,
    geCanvasPixels = 2,
};

struct Simulation {
    // Sizes, set once at creation. Pixel (x, y) is element x * ImageHeight + y
    // of every per-pixel array: the arrays run column by column.
    int ImageWidth = 0;
    int ImageHeight = 0;
    int PixelCount = 0;
    int PSTHLength = 0;
    int ExperimentLength = 0;

    // The twelve arrays: allocated once at their lengths, never resized.
    PixelArray<double> DendriticDistance;    // pixels; -1 outside the field
    PixelArray<double> SignalDelay;          // time units; 0 outside; sorted by the PSTH stage
    PixelArray<std::int32_t> SortIndex;      // pixel index of each sorted position
    PixelArray<double> ReceptiveFieldWeight;
    PixelArray<double> SecondaryWeight;
    PixelArray<double> SortedWeight;
    PixelArray<double> SortedSecondaryWeight;
    PixelArray<double> SortedStimulus;
    std::vector<double> RadialProfile;       // ImageWidth elements
    PixelArray<double> StimulusMap;          // 1 stimulated, 0 not
    std::vector<double> PSTHData;            // PSTHLength bins; bin j is time j * TimeScale
    std::vector<double> ExperimentData;      // ExperimentLength means, element r for radius r

    // Parameters.
    double RadiusOfReceptiveField = 0;  // pixels; an output of the receptive-field stage
    double ExponentialDecay = 0;        // per pixel of dendrite
    double DistanceToSoma = 0;          // pixels
    double Speed = 0;                   // pixels per time unit
    double Period = 0;                  // time units
    double RadiusOfStimulus = 0;        // pixels
    double StimulusXOffset = 0;         // pixels, positive to the right
    double StimulusYOffset = 0;         // pixels, positive upwards
    int StimulusType = 0;               // TStimulusType
    double StimulusRotationAngle = 0;   // degrees
    int InvertedStimulus = 0;           // 0 or 1 (any non-zero value inverts)
    int ActivePageNumber = 0;           // TPageNumber
    double SpontaneousActivity = 0;     // spike frequency added to every bin
    double TimeScale = 0;               // time units per bin
    int PSTHBegin = 0;                  // first bin of the averaged range
    int PSTHEnd = 0;                    // end of the averaged range (exclusive)
    int LinuxGraphicsEngine = 0;        // TGraphicsEngine; read from the settings file only

    // Defaults, set once at creation and never changed afterwards.
    double DefaultRadiusOfReceptiveField = 0;
    double DefaultExponentialDecay = 0;
    double DefaultDistanceToSoma = 0;
    double DefaultSpeed = 0;
    double DefaultPeriod = 0;
    double DefaultRadiusOfStimulus = 0;
    double DefaultStimulusXOffset = 0;
    double DefaultStimulusYOffset = 0;
    int DefaultStimulusType = 0;
    double DefaultStimulusRotationAngle = 0;
    int DefaultInvertedStimulus = 0;
    int DefaultActivePageNumber = 0;
    double DefaultSpontaneousActivity = 0;
    double DefaultTimeScale = 0;
    int DefaultSignalOffBin = 0;
    int DefaultPSTHBegin = 0;
    int DefaultPSTHEnd = 0;

    // Derived values.
    double MaxSignalDelay = 0;          // delay of the field's edge
    double SignalOffTime = 0;           // 6 * MaxSignalDelay
    double PSTHEndTime = 0;             // 2 * SignalOffTime
    int SignalOffBin = 0;               // floor(SignalOffTime / TimeScale); also a settings key
    int PSTHEndBin = 0;                 // floor(PSTHEndTime / TimeScale), at most PSTHLength
    double StimulusRotationRadians = 0; // StimulusRotationAngle * pi / 180

    // Values of the receptive-field stage.
    double ScanRadius = 0;              // radius of the field, a whole number of pixels
    double MaxDendriticDistance = 0;    // dendritic distance at ScanRadius

    // Values of the stimulus stage.
    int StimulusBrightness = 0;         // added to each channel of a stimulated pixel
    double StripeWidth = 0;             // width of one grating band, 2 * RadiusOfStimulus

    // Values of the PSTH stage.
    double MinSignalDelay = 0;          // smallest positive delay of a stimulated pixel
    std::int32_t FirstDelayedIndex = 0; // first sorted position with a positive delay
    double LastOnValue = 0;             // value of the latest on-phase bin
    std::int32_t AveragingBinCount = 0;

    // Plot geometry of the PSTH plot, set at every drawing.
    int PlotMargin = 0;
    int PlotLeft = 0;                   // x of bin 0; read by the range markers
    int PlotHeight = 0;

    // Values of the experiment plot.
    double ExperimentXScale = 0;
    int ExperimentStepWidth = 0;

    // Flags and counters.
    int Initialized = 0;
    bool NeuronOutdated = false;
    bool StimulusOutdated = false;
    bool PSTHOutdated = false;
    int PSTHInProgress = 0;
    int DelaysSorted = 0;
    bool DrawPSTH = false;
    bool StopExperimentRequested = false;
    int ExperimentIndex = 0;

    // Result pictures (Format_RGB888, ImageWidth x ImageHeight); null once freed.
    QImage ReceptiveFieldBitmap;
    QImage StimulusBitmap;
    QImage PSTHBitmap;
    QImage ExperimentBitmap;

    // Full path of the settings file.
    QString IniFileName;

    // What the stages remember of their last run (StageMemo.h).
    StageMemo stageMemo;

    // The seventeen defaults, in the order the window sets them at creation.
    void setDefaults();
    // Flags of a freshly created window.
    void resetFlags();
    // PSTHData and ExperimentData at their lengths, all zero.
    void allocateResultArrays();
    // The four pictures, each ImageWidth x ImageHeight, 24 bits per pixel.
    void createPictures();
    void freePictures();
    bool picturesExist() const;
    // RadialProfile and the nine per-pixel arrays, all zero (the per-pixel
    // ones without a write: PixelArray.h).
    void allocatePixelArrays();
};

// A Simulation as a freshly created window holds it before the settings are
// read: defaults, flags, sizes, arrays and pictures, and every parameter set
// to its default. Used by tests, benchmarks and headless runs.
Simulation makeDefaultSimulation();

} // namespace sorrelby
