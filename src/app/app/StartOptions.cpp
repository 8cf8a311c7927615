/*
 * Turns the argument list into one action plus flags. Flags are collected from all positions, the
 * action comes from the first argument alone, and a last pass turns an unknown argument into Error
 * with its text in Problem.
 */
#include "app/app/StartOptions.h"

namespace ondel::app {

StartOptions StartOptions::Parse(const QStringList& args) {
    StartOptions o;
    // The list must come without the program's path, which would count as an argument here and be
    // reported as unknown.
    o.FullStartUp = args.isEmpty();
    for (const QString& a : args) {
        if (a == u"--dev-fixture-window")
            o.FixtureWindow = true;
        else if (a.compare(u"--perflog", Qt::CaseInsensitive) == 0)
            o.PerfLog = true;
    }
    if (args.isEmpty())
        return o;
    const QString& first = args.first();
    if (first == u"--identity")
        o.What = Action::Identity;
    else if (first == u"--update-policy-probe")
        o.What = Action::UpdatePolicyProbe;
    else if (first == u"--help" || first == u"-h")
        o.What = Action::Help;
    // Every argument must be one the program knows: a mistyped switch is told, not silently ignored.
    for (const QString& a : args) {
        // Comparing addresses ties an action to its position, not its text: "--identity --perflog"
        // is accepted, while "--perflog --identity" fails with "unknown option: --identity". A
        // repeated "--help --help" fails on the second one.
        const bool known = a == u"--dev-fixture-window" || a.compare(u"--perflog", Qt::CaseInsensitive) == 0 ||
                           (&a == &first && (o.What != Action::Ui));
        if (!known) {
            o.What = Action::Error;
            o.Problem = QStringLiteral("unknown option: %1").arg(a);
            // Stops at the first unknown argument, so Problem names the leftmost one.
            break;
        }
    }
    return o;
}

QString StartOptions::Usage() {
    return QStringLiteral(
        "Usage: ondel-terminal [--perflog] [--dev-fixture-window]\n"
        "       ondel-terminal --identity | --update-policy-probe | --help\n"
        "\n"
        "  --identity             print the build's identity line and exit\n"
        "  --update-policy-probe  print the update policy table and two simulated update runs\n"
        "  --perflog              write the performance log for 48 hours from this start\n"
        "  --dev-fixture-window   start even when another copy runs (development)\n"
        "  --help                 print this text\n"
        "\n"
        "Environment: ONDEL_THEME (dark|light), ONDEL_NO_UI=1, ONDEL_PERFLOG=1, ONDEL_SOFTWARE_RENDERING=1,\n"
        "ONDEL_SETTINGS_DIR, SSL_CERT_FILE (extra CA for the trading server).\n");
}

}  // namespace ondel::app
