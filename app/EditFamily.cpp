// The parameter edits: entering remembers the value, leaving checks the typed
// value against the bar's range, the key filter lets only an unsigned number
// be typed, and Enter applies the typed value at once. One implementation for
// every row of the parameter family.

#include "app/MainWindow.h"

#include "app/KeyCodes.h"
#include "app/ParamEdit.h"
#include "app/TrackBar.h"
#include "app/UserDialogs.h"
#include "core/NumberText.h"
#include "core/Simulation.h"

#include <cmath>

namespace sorrelby {

namespace {

// Longest text, in UTF-8 bytes, that typing may still lengthen.
constexpr qsizetype MaxTypedBytes = 61;

enum class KeyVerdict {
    Pass,
    Apply,  // Enter: apply the typed value; the key goes on to the edit
    Swallow,
};

// The first rule that applies decides. Integer edits take digits only;
// decimal edits also one "." and never a comma. Modifiers are not looked at:
// Ctrl+V is the letter V and is swallowed like it.
KeyVerdict filterKey(int key, const QString &text, bool decimal)
{
    if (key == vk::Delete || key == vk::Back || key == vk::Left || key == vk::Right)
        return KeyVerdict::Pass;
    if (key == vk::Return)
        return KeyVerdict::Apply;
    if (text.toUtf8().size() > MaxTypedBytes)
        return KeyVerdict::Swallow;
    if (decimal) {
        if (key == vk::Comma)
            return KeyVerdict::Swallow;
        if (key == vk::Period)
            return text.contains(QLatin1Char('.')) ? KeyVerdict::Swallow : KeyVerdict::Pass;
    }
    const bool digit = (key >= vk::Digit0 && key <= vk::Digit0 + 9) || (key >= vk::Numpad0 && key <= vk::Numpad0 + 9);
    return digit ? KeyVerdict::Pass : KeyVerdict::Swallow;
}

// A bound of the bar as the range message shows it: the position itself, or
// in thousandths the value it stands for.
QString boundText(int position, int scale)
{
    return scale == 1 ? integerText(position) : numberText(double(position) / double(scale));
}

} // namespace

void TTamsellMainForm::attachEditHandlers()
{
    rememberedValues.assign(parameters.size(), 0.0);
    for (std::size_t row = 0; row < parameters.size(); ++row) {
        ParamEdit *edit = parameters[row].edit;
        connect(edit, &ParamEdit::entered, this, guarded([this, row] { parameterEditEnter(row); }));
        connect(edit, &ParamEdit::left, this, guarded([this, row] { parameterEditExit(row); }));
        connect(edit, &ParamEdit::keyDown, this,
                guarded([this, row](int &key) { parameterEditKeyDown(row, key); }));
    }
}

void TTamsellMainForm::parameterEditEnter(std::size_t row)
{
    rememberedValues[row] = parameters[row].variable.value(sim);
}

// The typed value is stored at once, a text that is not a number giving the
// default. An empty text, NaN or a value outside the bar's current range is
// refused: the box names the range, then the value on entering comes back,
// the edit shows it and takes the focus back with its text selected. An
// accepted text stays as typed; no stage runs and the bar stays.
void TTamsellMainForm::parameterEditExit(std::size_t row)
{
    const ParameterMember &member = parameters[row];
    const QString text = member.edit->text();
    member.variable.set(sim, member.variable.read(text).value_or(member.variable.defaultValue(sim)));

    // In thousandths the bounds compare with 1000 times the value.
    const double scaled = member.variable.value(sim) * double(member.scale);
    const int min = member.bar->min();
    const int max = member.bar->max();
    const bool refused = text.isEmpty() || std::isnan(scaled) || scaled < double(min) || scaled > double(max);

    if (refused) {
        dialogs.message(QStringLiteral("Please enter value from ") + boundText(min, member.scale)
                        + QStringLiteral(" to ") + boundText(max, member.scale));
        member.variable.set(sim, rememberedValues[row]);
        member.edit->setText(member.variable.text(sim));
        // Without effect when the edit cannot take the focus (its page no
        // longer shown); the value and the text are back all the same.
        member.edit->setFocus();
        member.edit->selectAll();
    }
    // The radians follow whatever angle leaving ends with.
    if (member.effect == ChangeEffect::RotationRadians)
        sim.StimulusRotationRadians = rotationRadians(sim.StimulusRotationAngle);
}

void TTamsellMainForm::parameterEditKeyDown(std::size_t row, int &key)
{
    const ParameterMember &member = parameters[row];
    switch (filterKey(key, member.edit->text(), !member.variable.isInteger())) {
    case KeyVerdict::Pass:
        break;
    case KeyVerdict::Apply:
        applyTypedValue(member);
        break;
    case KeyVerdict::Swallow:
        key = 0;
        break;
    }
}

// Enter tests no range. A text that does not convert throws ConvertError
// before anything has changed; the stage runs with whatever value results.
// Moving the bar runs its change handler, which stores the position and
// rewrites the edit.
void TTamsellMainForm::applyTypedValue(const ParameterMember &member)
{
    const ParameterVariable &variable = member.variable;
    switch (member.enterOrder) {
    case EnterOrder::BarFirst:
        member.bar->setPosition(barPosition(variable.readStrict(member.edit->text()) * double(member.scale)));
        variable.set(sim, variable.readStrict(member.edit->text()));
        if (member.effect == ChangeEffect::RotationRadians)
            sim.StimulusRotationRadians = rotationRadians(sim.StimulusRotationAngle);
        break;
    case EnterOrder::ValueFirst:
        variable.set(sim, variable.readStrict(member.edit->text()));
        member.bar->setPosition(barPosition(variable.value(sim) * double(member.scale)));
        break;
    }
    runStage(member.enterStage);
}

} // namespace sorrelby
