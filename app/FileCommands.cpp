// Saving and loading parameter files (File menu).

#include "app/MainWindow.h"

#include "app/ParamEdit.h"
#include "app/UserDialogs.h"
#include "core/NumberText.h"
#include "core/Simulation.h"
#include "io/ParameterFiles.h"

#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QRadioButton>

#include <stdexcept>

namespace sorrelby {

namespace {

const QString ParameterFileFilter = QStringLiteral("TXT file (*.txt)");

// The caption while loaded values are applied, and "Sorrelby" again on every
// way out.
class LoadingCaption {
public:
    explicit LoadingCaption(QWidget *window)
        : window(window)
    {
        window->setWindowTitle(QStringLiteral("Loading... Sorrelby"));
    }
    ~LoadingCaption() { window->setWindowTitle(QStringLiteral("Sorrelby")); }
    LoadingCaption(const LoadingCaption &) = delete;
    LoadingCaption &operator=(const LoadingCaption &) = delete;

private:
    QWidget *window;
};

} // namespace

void TTamsellMainForm::attachFileCommandHandlers()
{
    connect(ui->menuSaveNeuronParameters, &QAction::triggered, this,
            guarded(&TTamsellMainForm::menuSaveNeuronParametersClick));
    connect(ui->menuLoadNeuronParameters, &QAction::triggered, this,
            guarded(&TTamsellMainForm::menuLoadNeuronParametersClick));
    attachExportHandlers();
    attachClipboardHandlers();
}

// The values as the controls show them: a typed text that was never accepted
// is saved as typed, or fails the save when it is not a number.
QString TTamsellMainForm::savedParameterText(const SettingsKey &key) const
{
    if (key.integerVariable == &Simulation::StimulusType)
        return integerText(ui->GratingStimulusRadioButton->isChecked() ? stGrating : stCircular);
    if (key.integerVariable == &Simulation::InvertedStimulus)
        return integerText(ui->InvertedStimulusCheckBox->isChecked() ? 1 : 0);

    // The rotation is saved also while its controls are hidden (disc stimulus).
    if (const ParameterMember *member = memberOfVariable(parameters, key.floatingVariable))
        return member->edit->text();
    throw std::logic_error(std::string("no control for the key ") + key.key);
}

void TTamsellMainForm::menuSaveNeuronParametersClick()
{
    const QString chosen = dialogs.saveFileName(ParameterFileFilter);
    if (chosen.isEmpty())
        return;
    SaveParameterFile(parameterFileName(chosen),
                      [this](const SettingsKey &key) { return savedParameterText(key); });
}

// Any file may be picked; its values replace the parameters (a missing key
// gives the default), then are applied as at start-up.
void TTamsellMainForm::menuLoadNeuronParametersClick()
{
    const QString chosen = dialogs.openFileName(ParameterFileFilter);
    if (chosen.isEmpty())
        return;
    LoadParameterFile(chosen, sim);
    const LoadingCaption caption(this);
    ApplyParametersAndRecalculate();
}

} // namespace sorrelby
