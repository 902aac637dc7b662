/*
 * Sets up a Simulation with its default parameters, flags, result arrays, pictures and per-pixel
 * arrays. makeDefaultSimulation calls these members in an order they depend on: the Default fields
 * are filled before the live values are copied from them, and the picture size is set before
 * anything is allocated from it.
 */
#include "core/Simulation.h"

#include <algorithm>

namespace sorrelby {

void Simulation::setDefaults()
{
    DefaultRadiusOfReceptiveField = 106;
    DefaultExponentialDecay = 0.05;
    DefaultDistanceToSoma = 18;
    DefaultSpeed = 11;
    DefaultPeriod = 13;
    DefaultRadiusOfStimulus = 36;
    DefaultStimulusXOffset = 0;
    DefaultStimulusYOffset = 30;
    DefaultStimulusType = stCircular;
    DefaultStimulusRotationAngle = 0;
    DefaultInvertedStimulus = 0;
    DefaultActivePageNumber = pgReceptiveField;
    DefaultSpontaneousActivity = 30;
    DefaultTimeScale = 0.3;
    DefaultSignalOffBin = 0;
    DefaultPSTHBegin = 0;
    DefaultPSTHEnd = 30;
}

void Simulation::resetFlags()
{
    StopExperimentRequested = false;
    DrawPSTH = true;
    ExperimentIndex = 0;
    NeuronOutdated = true;
    StimulusOutdated = true;
    PSTHOutdated = true;
}

void Simulation::allocateResultArrays()
{
    // 1024 bins, of which the PSTH plot draws only the first min(ImageWidth, PSTHLength), so 500
    // with the default picture.
    PSTHLength = 1024;
    PSTHData.assign(PSTHLength, 0.0);
    ExperimentLength = 1024;
    ExperimentData.assign(ExperimentLength, 0.0);
}

void Simulation::createPictures()
{
    // All four pictures are made and dropped together, which is why picturesExist can test the
    // receptive field picture alone. Format_RGB888 keeps three bytes per pixel, the layout the raw
    // writers address as 3 * x.
    for (QImage *picture : {&ReceptiveFieldBitmap, &StimulusBitmap, &PSTHBitmap, &ExperimentBitmap}) {
        *picture = QImage(ImageWidth, ImageHeight, QImage::Format_RGB888);
        picture->fill(Qt::black);
    }
}

void Simulation::freePictures()
{
    ReceptiveFieldBitmap = QImage();
    StimulusBitmap = QImage();
    PSTHBitmap = QImage();
    ExperimentBitmap = QImage();
}

bool Simulation::picturesExist() const
{
    return !ReceptiveFieldBitmap.isNull();
}

void Simulation::allocatePixelArrays()
{
    RadialProfile.assign(ImageWidth, 0.0);
    // With the default 500 x 500 picture this gives 250000 pixels for every per-pixel array below.
    PixelCount = ImageWidth * ImageHeight;
    // A fresh array of zeros, its pages not touched yet.
    for (PixelArray<double> *array : {&DendriticDistance, &SignalDelay, &ReceptiveFieldWeight,
                                      &SecondaryWeight, &StimulusMap, &SortedWeight,
                                      &SortedSecondaryWeight, &SortedStimulus}) {
        PixelArray<double>().swap(*array);
        array->resize(PixelCount);
    }
    PixelArray<std::int32_t>().swap(SortIndex);
    SortIndex.resize(PixelCount);
}

Simulation makeDefaultSimulation()
{
    Simulation s;
    s.Initialized = 0;
    // geRawImage makes the field stage use the raw writer and keep its memo valid; geCanvasPixels
    // would do neither.
    s.LinuxGraphicsEngine = geRawImage;
    s.setDefaults();
    s.resetFlags();
    s.allocateResultArrays();
    s.ActivePageNumber = pgReceptiveField;
    // Must come before createPictures and allocatePixelArrays, which size everything from these
    // two values.
    s.ImageWidth = 500;
    s.ImageHeight = 500;
    s.createPictures();
    s.allocatePixelArrays();

    // Takes the values that setDefaults stored, so setDefaults must have run first.
    s.RadiusOfReceptiveField = s.DefaultRadiusOfReceptiveField;
    s.DistanceToSoma = s.DefaultDistanceToSoma;
    s.ExponentialDecay = s.DefaultExponentialDecay;
    s.Speed = s.DefaultSpeed;
    s.Period = s.DefaultPeriod;
    s.RadiusOfStimulus = s.DefaultRadiusOfStimulus;
    s.StimulusXOffset = s.DefaultStimulusXOffset;
    s.StimulusYOffset = s.DefaultStimulusYOffset;
    s.StimulusType = s.DefaultStimulusType;
    s.StimulusRotationAngle = s.DefaultStimulusRotationAngle;
    s.InvertedStimulus = s.DefaultInvertedStimulus;
    s.ActivePageNumber = s.DefaultActivePageNumber;
    s.SpontaneousActivity = s.DefaultSpontaneousActivity;
    s.TimeScale = s.DefaultTimeScale;
    s.SignalOffBin = s.DefaultSignalOffBin;
    s.PSTHBegin = s.DefaultPSTHBegin;
    s.PSTHEnd = s.DefaultPSTHEnd;
    return s;
}

} // namespace sorrelby
