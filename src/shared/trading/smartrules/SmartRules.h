#pragma once
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace ondel::trading {

// Decisions of the smart rules (break-even, partial close at TP1, trailing stop) for one position at
// one moment. Pure functions; Evaluate and Reconcile write only into the State they are given.
class SmartRules {
public:
    // Rule settings of one position; distances in pips (10 ticks each).
    struct Config {
        bool BreakEvenOn = false;
        double BreakEvenTriggerPips = 10;
        double BreakEvenOffsetPips = 0;
        bool PartialOn = false;
        double Tp1Price = 0;
        double PartialPct = 50;
        bool TrailOn = false;
        double TrailDistancePips = 20;
        double TrailStepPips = 1;

        bool AnyOn() const { return BreakEvenOn || PartialOn || TrailOn; }
        bool operator==(const Config&) const = default;
    };

    struct Snapshot {
        bool IsBuy = false;
        double OpenPrice = 0;
        double Volume = 0;
        std::optional<double> SlPrice;
        double Bid = 0;
        double Ask = 0;
        int Digits = 0;
        double MinLot = 0;
        double LotStep = 0;

        bool operator==(const Snapshot&) const = default;
    };

    // Per-position rule state, persisted across restarts. Flags only go from false to true here.
    class State {
    public:
        bool BreakEvenDone = false;
        bool PartialDone = false;
        double ArmedVolume = 0;
        std::optional<double> LastRequestedSl;

        bool operator==(const State&) const = default;
    };

    enum class ActionKind { ModifySl = 0, PartialClose = 1 };

    struct Action {
        ActionKind Kind = ActionKind::ModifySl;
        double Price = 0;
        double Lots = 0;
        QString Rule;
        QString Reason;

        bool operator==(const Action&) const = default;
    };

    struct PartialCandidate {
        QString Id;
        QString Symbol;
        double Volume = 0;
        QString OpenedAt;

        bool operator==(const PartialCandidate&) const = default;
    };

    struct PartialLeg {
        QString Id;
        QString Symbol;
        double Lots = 0;
        bool Full = false;

        bool operator==(const PartialLeg&) const = default;
    };

    struct PartialSymbolPlan {
        QString Symbol;
        double Total = 0;
        double Target = 0;
        double Closing = 0;
        int FullCloses = 0;
        int PartialCloses = 0;

        bool Skipped() const { return Closing <= 0; }
        bool operator==(const PartialSymbolPlan&) const = default;
    };

    // (minimum lot, lot step) of a symbol.
    using LotTerms = std::function<std::pair<double, double>(const QString& symbol)>;

    static inline const QString BreakEvenRule = QStringLiteral("BREAK-EVEN");
    static inline const QString PartialRule = QStringLiteral("PARTIAL @ TP1");
    static inline const QString TrailRule = QStringLiteral("TRAIL");

    static double PipSize(int digits);
    static double ProfitPips(const Snapshot& s);
    static QList<Action> Evaluate(const Snapshot& s, const Config& c, State& st);
    static double PartialLots(double volume, double percent, double minLot, double lotStep);
    static std::pair<QList<PartialLeg>, QList<PartialSymbolPlan>> PlanPartialClose(
        const QList<PartialCandidate>& candidates, double percent, const LotTerms& lotTerms);
    static void Reconcile(const Snapshot& s, const Config& c, State& st);
};

// The master switch of the smart rules: while it is off no rule fires and trading hotkeys are refused.
class SmartTradeManagerGate {
public:
    enum class HotkeyDecision { SendWithSlTp = 0, RefusedStmOff = 1 };

    static HotkeyDecision Hotkey(bool managerOn);
    static bool RulesMayFire(bool managerOn);
    static QString HotkeyOffNotice(const QString& hotkeyName);
    static QString RulesSwitchJournal(bool managerOn, int armedRules);
};

}  // namespace ondel::trading
