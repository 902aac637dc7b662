// Copying the result pictures and the PSTH bins to the clipboard (Edit menu).
// The result pictures are copied, never the output picture with its previews.

#include "app/MainWindow.h"

#include "core/Simulation.h"
#include "io/Clipboard.h"
#include "io/PsthText.h"

#include "ui_mainwindow.h"

namespace sorrelby {

void TTamsellMainForm::attachClipboardHandlers()
{
    connect(ui->MenuCopyNeuronFieldImage, &QAction::triggered, this,
            guarded(&TTamsellMainForm::MenuCopyNeuronFieldImageClick));
    connect(ui->MenuCopyStimulusImage, &QAction::triggered, this, guarded(&TTamsellMainForm::MenuCopyStimulusImageClick));
    connect(ui->MenuCopyPSTHImage, &QAction::triggered, this, guarded(&TTamsellMainForm::MenuCopyPSTHImageClick));
    connect(ui->MenuCopyPSTHData, &QAction::triggered, this, guarded(&TTamsellMainForm::MenuCopyPSTHDataClick));
}

void TTamsellMainForm::MenuCopyNeuronFieldImageClick()
{
    copyPictureToClipboard(sim.ReceptiveFieldBitmap);
}

void TTamsellMainForm::MenuCopyStimulusImageClick()
{
    copyPictureToClipboard(sim.StimulusBitmap);
}

void TTamsellMainForm::MenuCopyPSTHImageClick()
{
    copyPictureToClipboard(sim.PSTHBitmap);
}

void TTamsellMainForm::MenuCopyPSTHDataClick()
{
    copyTextToClipboard(psthClipboardText(sim.PSTHData));
}

} // namespace sorrelby
