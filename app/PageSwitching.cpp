// Page switching and the stimulus type controls.

#include "app/MainWindow.h"

#include "ui_mainwindow.h"

#include <QRadioButton>
#include <QTabWidget>

namespace sorrelby {

// The radio buttons act when their state changes, from the user or from
// code: toggled(true), never clicked().
void TTamsellMainForm::attachPageHandlers()
{
    SavedPageChangeHandler = DetachableHandler([this] {
        return connect(ui->NeuronPageControl, &QTabWidget::currentChanged, this,
                       [this](int) { NeuronPageControlChange(); });
    });
    SavedCircularClickHandler = DetachableHandler([this] {
        return connect(ui->CircularStimulusRadioButton, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                CircularStimulusRadioButtonClick();
        });
    });
    SavedGratingClickHandler = DetachableHandler([this] {
        return connect(ui->GratingStimulusRadioButton, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                GratingStimulusRadioButtonClick();
        });
    });
    SavedPageChangeHandler.attach();
    SavedCircularClickHandler.attach();
    SavedGratingClickHandler.attach();
}

void TTamsellMainForm::NeuronPageControlChange()
{
}

void TTamsellMainForm::CircularStimulusRadioButtonClick()
{
}

void TTamsellMainForm::GratingStimulusRadioButtonClick()
{
}

} // namespace sorrelby
