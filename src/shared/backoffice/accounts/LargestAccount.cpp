/*
 * Finds the largest total volume that one account holds in one symbol and words it for display.
 * Compute collects the usable symbol limits, sums lots per symbol and account, sorts the sums and
 * returns the top one with its limit. Value, Note and Tip turn that result into text and also
 * accept an empty one. State compares lots with the limit, and Tip appends its answer.
 */
#include "shared/backoffice/accounts/LargestAccount.h"

#include <QHash>

#include <algorithm>

namespace ondel::backoffice {

using core::ExactDecimal;

QString LargestAccountInfo::State() const {
    if (Limit <= ExactDecimal(0))
        return QStringLiteral("NO LIMIT");
    // With a limit of 10, 9 lots are still OK, 9.5 are near the limit and 10 are at it.
    if (Lots >= Limit)
        return QStringLiteral("AT LIMIT");
    if (Lots > Limit * *ExactDecimal::Parse(u"0.9"))
        return QStringLiteral("NEAR LIMIT");
    return QStringLiteral("OK");
}

std::optional<LargestAccountInfo> LargestAccount::Compute(const QList<ManagePosition>& positions, const QList<BrokerSymbol>& symbols) {
    QHash<QString, ExactDecimal> limits;   // by upper-cased symbol name; the first limit of a name wins
    for (const BrokerSymbol& s : symbols) {
        const auto limit = ExactDecimal::Parse(s.MaxExposure);
        const QString key = s.SymbolName.toUpper();
        // An unreadable, zero or negative limit is not stored, so a later symbol of the same name
        // can still supply one.
        if (limit && limit->IsValid() && *limit > ExactDecimal(0) && !limits.contains(key))
            limits.insert(key, *limit);
    }
    struct Held {
        QString Symbol;
        QString AccountNumber;
        ExactDecimal Lots;
    };
    QList<Held> held;
    // Maps symbol and account id to a place in held. A place stays valid when the list grows,
    // which a pointer to an element might not.
    QHash<std::pair<QString, QString>, qsizetype> index;
    for (const ManagePosition& p : positions) {
        if (p.IsCoverageLeg)
            continue;
        // A volume that cannot be converted adds nothing to the sum.
        const auto lots = ExactDecimal::FromDouble(p.Volume).value_or(ExactDecimal());
        const auto key = std::pair{p.SymbolName, p.AccountId};
        const auto it = index.constFind(key);
        if (it == index.cend()) {
            index.insert(key, held.size());
            held.append({p.SymbolName, p.AccountNumber, lots});
        } else {
            held[*it].Lots += lots;
        }
    }
    // Equal sums are ordered by symbol name; within the same symbol the account met first in
    // positions stays ahead.
    std::stable_sort(held.begin(), held.end(), [](const Held& a, const Held& b) {
        if (a.Lots != b.Lots)
            return a.Lots > b.Lots;
        return a.Symbol < b.Symbol;
    });
    // The list is sorted, so when the first sum is not above zero, none is.
    if (held.isEmpty() || !(held[0].Lots > ExactDecimal(0)))
        return std::nullopt;
    return LargestAccountInfo{held[0].AccountNumber, held[0].Symbol, held[0].Lots, limits.value(held[0].Symbol.toUpper())};
}

QString LargestAccount::Value(const std::optional<LargestAccountInfo>& info) {
    return info ? info->Lots.Format(u"0.##") : QStringLiteral("0");
}

QString LargestAccount::Note(const std::optional<LargestAccountInfo>& info) {
    return info ? info->Symbol + QStringLiteral(" \u00B7 ") + info->AccountNumber : QStringLiteral("no open positions");
}

QString LargestAccount::Tip(const std::optional<LargestAccountInfo>& info) {
    if (!info)
        return {};
    const QString limit = info->Limit > ExactDecimal(0) ? QStringLiteral("max ") + info->Limit.Format(u"0.##") : QStringLiteral("no limit");
    return Note(info) + QStringLiteral(" \u00B7 ") + limit + QStringLiteral(" \u00B7 ") + info->State();
}

}  // namespace ondel::backoffice
