/*
 * Declares the dashboard's scope rules and its attention list. DashScope turns the toggle into
 * tests on an account's mode, DashAttention::Build uses them to choose accounts and returns
 * AttentionRow values, and the chip functions work on those rows. Scopes, reasons and chips travel
 * as plain strings, so callers should pass the constants or the exact words. The only state that
 * can last between builds is the MarginFlagTracker, which the caller owns and may leave null.
 */
#pragma once

#include "shared/backoffice/framework/DealerAlerts.h"
#include "shared/backoffice/records/DashExtras.h"
#include "shared/backoffice/records/ManageAccount.h"
#include "shared/backoffice/records/ManagePosition.h"
#include "shared/backoffice/records/RiskRadarRow.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::backoffice {

// The dashboard's scope toggle: which accounts the lists and the money tiles cover.
class DashScope {
public:
    // Live and Demo are also the account modes that IncludesAccount compares with, so they must
    // match the mode text in the records.
    static inline const QString Live = QStringLiteral("LIVE");
    static inline const QString Demo = QStringLiteral("DEMO");
    static inline const QString All = QStringLiteral("ALL");
    static inline const QStringList Options{QStringLiteral("LIVE"), QStringLiteral("DEMO"), QStringLiteral("ALL")};
    static inline const QString Tip = QStringLiteral(
        "Which accounts the counts and lists cover. Money tiles stay LIVE-only under LIVE and DEMO and add the demo accounts only "
        "under ALL. New clients always counts everyone.");

    static QString Parse(const QString& text);
    static bool IncludesAccount(const QString& scope, const QString& accountMode);
    static bool IncludesMoney(const QString& scope, const QString& accountMode);
    static QString Key(const QString& first, const QString& second);
    static QString NewClientsNote(const DashNewClients& n);
    static QString NewClientsText(const DashNewClients& n);
    static QString MoneyTail(const QString& scope);
    static QString Header(int count, const QString& scope);
};

// One account of the "NEEDS ATTENTION" list with its reasons, most urgent first.
struct AttentionRow {
    // A copy, so the row stays valid after the source lists are replaced.
    ManageAccount Account;
    // Unset when the account has no margin row.
    std::optional<MarginRow> Margin;
    // Reason codes, not display words; Primary, the tag and the rank rely on their order.
    QStringList Reasons;
    // Filled only for an account with a large position; Plain shows it in place of the general
    // wording.
    QString LargeText;

    QString Primary() const { return Reasons.value(0); }
    QString Tag() const;
    QString AllReasons() const;
    QString TagKind() const;
    QString Plain(const QString& reason) const;
    bool operator==(const AttentionRow&) const = default;
};

class DashAttention {
public:
    // Upper limit for LargestIds.
    static constexpr int Largest = 3;
    static inline const QString LargePosition = QStringLiteral("LARGE POSITION");
    // Must hold the same words that Flags produces, because TagKind looks a reason up here to mark
    // it as bad.
    static inline const QStringList RiskNames{QStringLiteral("MARTINGALE"), QStringLiteral("SCALPING"), QStringLiteral("LATENCY ARBITRAGE"),
                                              QStringLiteral("NEWS TRADING")};

    // A tracker given to every build keeps margin flags from flickering.
    static QList<AttentionRow> Build(const QList<ManageAccount>& accounts, const QHash<QString, MarginRow>& margins,
                                     const std::optional<QList<RiskRadarRow>>& risk, const QDateTime& now, const QString& scope,
                                     MarginFlagTracker* tracker, const std::optional<DashLargePositions>& large);
    static QSet<QString> LargestIds(const QList<ManageAccount>& accounts, const QHash<QString, MarginRow>& margins, const QString& scope);
    static QString LargeText(const QString& lots, const QString& share);
    static QString ChipOf(const QString& reason);
    static QStringList Flags(const RiskRadarRow& row);
    static bool Matches(const AttentionRow& row, const QString& chip);
    static int Count(const QList<AttentionRow>& rows, const QString& chip);

private:
    // Leaves out system and internal accounts before the scope is applied.
    static bool Kept(const ManageAccount& a, const QString& scope);
};

}  // namespace ondel::backoffice
