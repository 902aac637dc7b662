#pragma once

// The thirteen numeric parameters as one table: each row names the
// parameter's track bar, edit box and variable, how the value follows the
// bar's position, what moving the bar draws, which stage releasing it runs,
// and how Enter in the edit applies a typed value. One implementation of each
// event serves every row.

#include <QString>

#include <optional>
#include <vector>

namespace Ui {
class TTamsellMainForm;
}

namespace sorrelby {

struct Simulation;
class TrackBar;
class ParamEdit;

// The parameter's variable in the simulation state, with its default: a
// double, or an integer for the two ends of the experiment's bin range.
class ParameterVariable {
public:
    ParameterVariable(double Simulation::*real, double Simulation::*realDefault);
    ParameterVariable(int Simulation::*integer, int Simulation::*integerDefault);

    bool isInteger() const { return integer != nullptr; }
    bool isVariable(double Simulation::*variable) const { return real != nullptr && real == variable; }
    // An integer's value is exact as a double.
    double value(const Simulation &sim) const;
    double defaultValue(const Simulation &sim) const;
    // A typed text as a value of this kind: number text for a double, a
    // 32-bit integer text for an integer (a fraction is not one).
    std::optional<double> read(const QString &text) const;
    // Strict form: throws ConvertError ("... is an invalid float" or
    // "... is an invalid integer").
    double readStrict(const QString &text) const;
    // The value of a bar position: the position itself, or the position in
    // thousandths (scale 1000).
    void setFromPosition(Simulation &sim, int position, int scale) const;
    // An integer variable takes the value rounded down.
    void set(Simulation &sim, double value) const;
    // The value as its edit box shows it: decimal integer text for an
    // integer, number text for a double.
    QString text(const Simulation &sim) const;

private:
    double Simulation::*real = nullptr;
    double Simulation::*realDefault = nullptr;
    int Simulation::*integer = nullptr;
    int Simulation::*integerDefault = nullptr;
};

// What moving the bar does after the value is stored.
enum class ChangeEffect {
    None,
    // StimulusRotationRadians follows the angle, before the edit text.
    RotationRadians,
    // The output picture: the receptive field with a white disc where the
    // stimulus will lie.
    StimulusPreview,
    // The output picture: the PSTH plot with two lines at the ends of the
    // averaged bin range.
    RangeMarkers,
};

// How the value is taken from the position.
enum class ValueRoute {
    // value := position (or position / 1000), then the edit text.
    FromPosition,
    // The edit text first (the position as an integer), then the value read
    // back from that text.
    ThroughEditText,
};

// The stage that a parameter belongs to.
enum class Stage {
    None,
    ReceptiveField,
    Stimulus,
    PSTH,
};

// How Enter in the edit applies the typed value. Whichever the order, when
// the bar moves its change handler leaves the value equal to the new position
// and the edit showing it; when the bar stays, the typed value stands as
// typed.
enum class EnterOrder {
    // The bar goes to the typed value rounded down; then the value is read
    // again from the edit, which the bar may have rewritten, and stored.
    BarFirst,
    // The typed value is stored; then the bar goes to value * scale rounded
    // down. An integer variable takes this order too.
    ValueFirst,
};

struct ParameterMember {
    const char *name;  // the parameter's name in the simulation state
    TrackBar *bar;
    ParamEdit *edit;
    ParameterVariable variable;
    int scale;  // bar position = value * scale: 1, or 1000 for thousandths
    ValueRoute route;
    ChangeEffect effect;
    Stage releaseStage;  // Stage::None: the bar has no release handler
    EnterOrder enterOrder;
    Stage enterStage;  // run by Enter in the edit, after the value is applied
};

using ParameterFamily = std::vector<ParameterMember>;

// The thirteen rows, in the order of the window's pages.
ParameterFamily makeParameterFamily(Ui::TTamsellMainForm &ui);

// The row of a bar; nullptr for a bar outside the family.
const ParameterMember *memberOfBar(const ParameterFamily &family, const TrackBar *bar);
// The row of a floating-point variable; nullptr for one outside the family.
const ParameterMember *memberOfVariable(const ParameterFamily &family, double Simulation::*variable);

// StimulusRotationRadians of an angle in degrees: computed in long double,
// stored as a double.
double rotationRadians(double degrees);

} // namespace sorrelby
