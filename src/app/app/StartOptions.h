#pragma once

#include <QString>
#include <QStringList>

namespace ondel::app {

// What the command line asks this process to do. Only the first argument is examined, except
// "--dev-fixture-window", which counts anywhere.
struct StartOptions {
    enum class Action { Ui, Identity, UpdatePolicyProbe, Help, Error };
    Action What = Action::Ui;
    bool FixtureWindow = false;     // a second copy may start; no crash guard, no data-store start-up
    bool PerfLog = false;           // "--perflog" in any letter case
    bool FullStartUp = true;        // crash guard and data-store start-up run
    QString Problem;                // with Action::Error

    static StartOptions Parse(const QStringList& args);
    static QString Usage();
};

}  // namespace ondel::app
