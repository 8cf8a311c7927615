/*
 * Decides from a price snapshot which stop moves and partial closes are due, and plans percentage
 * closes over many positions. Evaluate returns actions and sends nothing; it reads PartialDone and
 * LastRequestedSl but does not set them, so the caller has to keep them up to date. Reconcile
 * derives the done flags from the position's real volume and stop, which keeps finished rules from
 * firing again. The gate functions at the end turn the manager switch into decisions and notices.
 */
#include "shared/trading/smartrules/SmartRules.h"

#include "shared/core/Decimal.h"
#include "shared/core/PriceRounding.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace ondel::trading {

namespace {

// Pips and lots in reason texts follow the user's number format; prices stay invariant.
QString UserNumber(double value, QStringView pattern) {
    QString text = Decimal::Format(value, pattern);
    const QLocale locale;
    text.replace(u'.', locale.decimalPoint());
    text.replace(u'-', locale.negativeSign());
    return text;
}

// Lots are kept to 4 decimals, or to the lot step's own decimals when it is finer: never coarser than the step.
int LotDecimals(double step) { return std::max(4, Decimal::DecimalsOf(step)); }

// Halves go away from zero, so 12.5 steps become 13.
double WholeSteps(double value, double step) { return Decimal::RoundHalfAway(value / step, 0); }

}  // namespace

double SmartRules::PipSize(int digits) { return PriceRounding::TickSize(digits) * 10; }

double SmartRules::ProfitPips(const Snapshot& s) {
    const double price = s.IsBuy ? s.Bid : s.Ask;
    // A missing price counts as no profit; otherwise a zero would look like a huge move.
    if (price <= 0 || s.OpenPrice <= 0)
        return 0;
    const double pip = PipSize(s.Digits);
    return s.IsBuy ? (price - s.OpenPrice) / pip : (s.OpenPrice - price) / pip;
}

// Rules run in the order break-even, partial close, trailing. A break-even request blocks trailing
// in the same call, so one call never asks for two different stops.
QList<SmartRules::Action> SmartRules::Evaluate(const Snapshot& s, const Config& c, State& st) {
    QList<Action> actions;
    if (!c.AnyOn())
        return actions;
    const double price = s.IsBuy ? s.Bid : s.Ask;
    if (price <= 0)
        return actions;
    const double pip = PipSize(s.Digits);
    auto fmt = [&s](double p) { return PriceRounding::Format(p, s.Digits); };

    bool breakEvenFired = false;
    if (c.BreakEvenOn && !st.BreakEvenDone) {
        const double profit = ProfitPips(s);
        if (profit >= c.BreakEvenTriggerPips) {
            const double offset = pip * c.BreakEvenOffsetPips;
            // A buy opened at 1.10000 with a 2 pip offset and a 0.0001 pip gets the target
            // 1.10020; a sell gets 1.09980.
            const double target = PriceRounding::RoundToTick(s.IsBuy ? s.OpenPrice + offset : s.OpenPrice - offset,
                                                             s.Digits);
            const bool improves = !s.SlPrice || (s.IsBuy ? target > *s.SlPrice : target < *s.SlPrice);
            const bool onRightSide = s.IsBuy ? price > target : target > price;
            // The stop is already at the target or better, so the rule is finished without a
            // request. If the target is better but the price is not beyond it, nothing is marked
            // and the next call tries again.
            if (!improves) {
                st.BreakEvenDone = true;
            } else if (onRightSide) {
                const QString reason = QStringLiteral("profit ") + UserNumber(profit, u"0.0") +
                                       QStringLiteral(" pips ≥ ") + UserNumber(c.BreakEvenTriggerPips, u"0.#") +
                                       QStringLiteral(", SL -> ") + fmt(target);
                // BreakEvenDone is not set here, because a request is not yet a moved stop. It is
                // set once a snapshot shows the stop at the target.
                actions.append({ActionKind::ModifySl, target, 0, BreakEvenRule, reason});
                breakEvenFired = true;
            }
        }
    }

    // A Tp1Price of 0 means no target; without that test a buy would fire at any price.
    if (c.PartialOn && !st.PartialDone && c.Tp1Price > 0 && (s.IsBuy ? price >= c.Tp1Price : price <= c.Tp1Price)) {
        const double lots = PartialLots(s.Volume, c.PartialPct, s.MinLot, s.LotStep);
        if (lots > 0) {
            const QString reason = (s.IsBuy ? QStringLiteral("bid ") : QStringLiteral("ask ")) + fmt(price) +
                                   QStringLiteral(" reached TP1 ") + fmt(c.Tp1Price) + QStringLiteral(", close ") +
                                   UserNumber(lots, u"0.00") + QStringLiteral(" of ") + UserNumber(s.Volume, u"0.00");
            actions.append({ActionKind::PartialClose, price, lots, PartialRule, reason});
        }
    }

    if (c.TrailOn && !breakEvenFired && c.TrailDistancePips > 0) {
        const double distance = c.TrailDistancePips * pip;
        double candidate = PriceRounding::RoundToTick(s.IsBuy ? price - distance : price + distance, s.Digits);
        // After break-even the trail may not fall back behind the open price: for a buy opened at
        // 1.1000, price 1.1010 and a 20 pip distance give 1.0990, which is lifted to 1.1000.
        if (st.BreakEvenDone) {
            const double open = PriceRounding::RoundToTick(s.OpenPrice, s.Digits);
            candidate = s.IsBuy ? std::max(candidate, open) : std::min(candidate, open);
        }
        // The floor of 0.1 pip keeps a zero or negative step setting from accepting a stop that
        // has not moved.
        const double step = std::max(0.1, c.TrailStepPips) * pip;
        // The difference is signed by side, so a looser stop comes out negative and does not count
        // as a step. A position without a stop takes the first candidate.
        const bool stepOk = !s.SlPrice || (s.IsBuy ? candidate - *s.SlPrice : *s.SlPrice - candidate) >=
                                              step - PriceRounding::Tolerance(candidate, *s.SlPrice);
        // The snapshot may still show the old stop after a request, so the level last asked for is
        // not asked for again.
        const bool notRepeated = !st.LastRequestedSl || std::abs(*st.LastRequestedSl - candidate) >
                                                            PriceRounding::Tolerance(candidate, *st.LastRequestedSl);
        // Needed because of the open price limit above: a buy opened at 1.1000 with the price back
        // at 1.0995 would get a stop above the market.
        const bool onRightSide = s.IsBuy ? candidate < price : candidate > price;
        if (stepOk && notRepeated && onRightSide) {
            const QString reason = UserNumber(c.TrailDistancePips, u"0.#") + QStringLiteral(" pips behind ") +
                                   fmt(price) + QStringLiteral(": SL ") +
                                   (s.SlPrice ? fmt(*s.SlPrice) : QStringLiteral("none")) + QStringLiteral(" -> ") +
                                   fmt(candidate);
            actions.append({ActionKind::ModifySl, candidate, 0, TrailRule, reason});
        }
    }
    return actions;
}

// With step and minimum 0.01, 33% of 0.10 is 3.3 steps, so 0.03 is closed and 0.07 stays. A result
// of 0 means there is nothing to close.
double SmartRules::PartialLots(double volume, double percent, double minLot, double lotStep) {
    if (volume <= 0 || percent <= 0)
        return 0;
    const double step = lotStep > 0 ? lotStep : 0.01;
    const double minimum = minLot > 0 ? minLot : step;
    const int decimals = LotDecimals(step);
    const double steps = WholeSteps(percent * volume / 100, step);
    double lots = Decimal::RoundHalfEven(steps * step, decimals);
    if (lots < minimum)
        lots = minimum;
    if (lots >= volume - 1e-9)
        return volume;
    // A rest below the minimum lot cannot stay open, so everything is closed: with minimum 0.1,
    // half of 0.15 is raised to 0.1, would leave 0.05, and the answer becomes 0.15.
    if (Decimal::RoundHalfEven(volume - lots, decimals) < minimum - 1e-9)
        return volume;
    return lots;
}

// The percentage applies to the total volume of each symbol, not to each position. Positions are
// closed in full from the oldest on, and at most one per symbol is closed in part. A percentage
// outside 0 to 100, or 0 itself, gives two empty lists.
std::pair<QList<SmartRules::PartialLeg>, QList<SmartRules::PartialSymbolPlan>> SmartRules::PlanPartialClose(
    const QList<PartialCandidate>& candidates, double percent, const LotTerms& lotTerms) {
    QList<PartialLeg> legs;
    QList<PartialSymbolPlan> plans;
    if (percent <= 0 || percent > 100)
        return {legs, plans};

    // The hash only holds indexes into this list, so symbols keep the order of their first
    // candidate. Names that differ only in case share a group.
    QList<QList<PartialCandidate>> groups;
    QHash<QString, qsizetype> groupOf;
    for (const PartialCandidate& c : candidates) {
        const QString key = c.Symbol.toCaseFolded();
        const auto it = groupOf.constFind(key);
        if (it == groupOf.constEnd()) {
            groupOf.insert(key, groups.size());
            groups.append({c});
        } else {
            groups[*it].append(c);
        }
    }

    for (QList<PartialCandidate>& group : groups) {
        const QString symbol = group.first().Symbol;
        // Without a lot terms function both values are 0, and the lines below fall back to a step
        // of 0.01 and a minimum of one step.
        const auto [minLot, lotStep] = lotTerms ? lotTerms(symbol) : std::pair<double, double>{0, 0};
        const double step = lotStep > 0 ? lotStep : 0.01;
        const double minimum = minLot > 0 ? minLot : step;
        const int decimals = LotDecimals(step);
        auto round = [decimals](double v) { return Decimal::RoundHalfEven(v, decimals); };

        double sum = 0;
        for (const PartialCandidate& c : group)
            sum += c.Volume;
        const double total = round(sum);
        const double wanted = total * percent / 100;
        // Unlike PartialLots, a share below the minimum is not raised: 10% of 0.05 is 0.005, so
        // with minimum 0.01 the symbol gets no legs. Its plan is still added, with a zero target.
        if (minimum - 1e-9 > wanted) {
            plans.append({symbol, total, 0, 0, 0, 0});
            continue;
        }
        const double target = round(WholeSteps(wanted, step) * step);
        if (target <= 0) {
            plans.append({symbol, total, 0, 0, 0, 0});
            continue;
        }

        std::stable_sort(group.begin(), group.end(), [](const PartialCandidate& a, const PartialCandidate& b) {
            // Times are compared as text, so oldest first holds only when they share one sortable
            // format. The id settles ties, which makes the result independent of the input order.
            const int byTime = QString::compare(a.OpenedAt, b.OpenedAt, Qt::CaseSensitive);
            return byTime != 0 ? byTime < 0 : QString::compare(a.Id, b.Id, Qt::CaseSensitive) < 0;
        });

        double remaining = target;
        int full = 0;
        int partial = 0;
        double closing = 0;
        // Example: three positions of 0.10 at 50% give a target of 0.15. The first closes in full,
        // 0.05 remains, and the second closes by 0.05.
        for (const PartialCandidate& c : group) {
            if (remaining < step - 1e-9)
                break;
            if (c.Volume <= remaining + 1e-9) {
                legs.append({c.Id, c.Symbol, c.Volume, true});
                ++full;
                closing += c.Volume;
                // Rounded after each subtraction so that binary noise does not build up and
                // disturb the comparisons with the step.
                remaining = round(remaining - c.Volume);
                continue;
            }
            double part = round(remaining);
            // The part shrinks when the rest would be below the minimum: closing 0.20 of 0.25 with
            // minimum 0.1 would leave 0.05, so 0.15 is closed and 0.10 stays.
            if (round(c.Volume - part) < minimum - 1e-9)
                part = round(c.Volume - minimum);
            if (part < minimum - 1e-9) {
                legs.append({c.Id, c.Symbol, c.Volume, true});
                ++full;
                closing += c.Volume;
            } else {
                legs.append({c.Id, c.Symbol, part, false});
                partial = 1;
                closing += part;
            }
            break;
        }
        // The closing volume is the sum of the legs and can differ from the target where minimum
        // lots forced a change.
        plans.append({symbol, total, target, round(closing), full, partial});
    }
    return {legs, plans};
}

// Flags are only ever set here, never cleared, so a stop moved back later does not restart a
// finished rule.
void SmartRules::Reconcile(const Snapshot& s, const Config& c, State& st) {
    // The first call with no armed volume stores the current one as the reference for later calls.
    if (st.ArmedVolume <= 0)
        st.ArmedVolume = s.Volume;
    // Any drop below the armed volume counts as the partial close, whoever made it; 1e-9 absorbs
    // floating-point noise.
    if (st.ArmedVolume - 1e-9 > s.Volume)
        st.PartialDone = true;
    if (c.BreakEvenOn && s.SlPrice) {
        const double offset = PipSize(s.Digits) * c.BreakEvenOffsetPips;
        // Must stay the same formula as in Evaluate, or the two would disagree on when break-even
        // is reached.
        const double target =
            PriceRounding::RoundToTick(s.IsBuy ? s.OpenPrice + offset : s.OpenPrice - offset, s.Digits);
        if (s.IsBuy ? *s.SlPrice >= target - 1e-9 : *s.SlPrice <= target + 1e-9)
            st.BreakEvenDone = true;
    }
}

SmartTradeManagerGate::HotkeyDecision SmartTradeManagerGate::Hotkey(bool managerOn) {
    return managerOn ? HotkeyDecision::SendWithSlTp : HotkeyDecision::RefusedStmOff;
}

bool SmartTradeManagerGate::RulesMayFire(bool managerOn) { return managerOn; }

QString SmartTradeManagerGate::HotkeyOffNotice(const QString& hotkeyName) {
    return hotkeyName + QStringLiteral(" hotkey ignored: HOTKEYS is off (press ENABLE beside HOTKEYS to use hotkeys)");
}

QString SmartTradeManagerGate::RulesSwitchJournal(bool managerOn, int armedRules) {
    // With no armed rules the switch changes nothing worth noting, so the text is empty.
    if (armedRules <= 0)
        return {};
    const QString count =
        armedRules == 1 ? QStringLiteral("1 armed rule") : QString::number(armedRules) + QStringLiteral(" armed rules");
    if (managerOn)
        return QStringLiteral("Smart rules resumed (") + count +
               QStringLiteral("): checked against the current price from the next tick");
    return QStringLiteral("Smart rules paused (") + count +
           QStringLiteral("): HOTKEYS is off, nothing fires until it is enabled again");
}

}  // namespace ondel::trading
