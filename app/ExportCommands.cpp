// Saving the result pictures and the PSTH bins to files (File menu). The
// result pictures are saved, never the output picture with its previews.

#include "app/MainWindow.h"

#include "app/BusyScreenCursor.h"
#include "app/UserDialogs.h"
#include "core/Simulation.h"
#include "io/PictureFiles.h"
#include "io/PsthText.h"

#include "ui_mainwindow.h"

namespace sorrelby {

void TTamsellMainForm::attachExportHandlers()
{
    connect(ui->MenuSaveNeuronReceptiveFieldImage, &QAction::triggered, this,
            guarded(&TTamsellMainForm::MenuSaveNeuronReceptiveFieldImageClick));
    connect(ui->MenuSaveStimulusImage, &QAction::triggered, this, guarded(&TTamsellMainForm::MenuSaveStimulusImageClick));
    connect(ui->MenuSavePSTHimage, &QAction::triggered, this, guarded(&TTamsellMainForm::MenuSavePSTHimageClick));
    connect(ui->MenuSavePSTHdata, &QAction::triggered, this, guarded(&TTamsellMainForm::MenuSavePSTHdataClick));
}

void TTamsellMainForm::MenuSaveNeuronReceptiveFieldImageClick()
{
    savePicture(sim.ReceptiveFieldBitmap);
}

void TTamsellMainForm::MenuSaveStimulusImageClick()
{
    savePicture(sim.StimulusBitmap);
}

void TTamsellMainForm::MenuSavePSTHimageClick()
{
    savePicture(sim.PSTHBitmap);
}

// The file type chosen in the dialog decides the format and the extension,
// never the extension typed.
void TTamsellMainForm::savePicture(const QImage &picture)
{
    int filterIndex = 1;
    const QString chosen = dialogs.saveFileName(
        QStringLiteral("PNG image (*.png);;JPG image (*.jpg);;BMP image (*.bmp)"), &filterIndex);
    if (chosen.isEmpty())
        return;
    const BusyScreenCursor busy;
    savePictureFile(picture, chosen, filterIndex);
}

void TTamsellMainForm::MenuSavePSTHdataClick()
{
    const QString chosen = dialogs.saveFileName(QStringLiteral("TXT file (*.txt)"));
    if (chosen.isEmpty())
        return;
    const BusyScreenCursor busy;
    savePsthDataFile(sim.PSTHData, chosen);
}

} // namespace sorrelby
