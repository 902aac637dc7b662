/*
 * Gives each sweep case its label, a default simulation with the case's overrides, the same
 * simulation after one headless chain run, and the settings text that holds the case.
 */
#include "SweepCases.h"

#include "support/GuiApplication.h"
#include "core/Stages.h"

namespace sorrelby::bench {

const char *caseName(SweepCase sweepCase)
{
    return sweepCase == DefaultParameters ? "defaults" : "period 15, speed 22, time scale 0.001";
}

Simulation caseSimulation(SweepCase sweepCase)
{
    test_support::ensureGuiApplication();
    Simulation sim = makeDefaultSimulation();
    if (sweepCase == LargeFieldFineBins) {
        sim.Period = 15;
        sim.Speed = 22;
        sim.TimeScale = 0.001;
    }
    return sim;
}

Simulation preparedSimulation(SweepCase sweepCase)
{
    Simulation sim = caseSimulation(sweepCase);
    // The notice ignores its text, so coverage messages from this run go nowhere.
    runChainHeadless(sim, [](const QString &) {});
    return sim;
}

QByteArray caseSettings(SweepCase sweepCase)
{
    if (sweepCase == DefaultParameters)
        return QByteArray();
    // The same three numbers that caseSimulation sets for this case.
    return QByteArrayLiteral("[ReceptiveField]\nParameter1=22\nParameter2=15\n[PSTH]\nTimeScale=0.001\n");
}

} // namespace sorrelby::bench
