#pragma once

#include "shared/backoffice/statements/StatementCsv.h"
#include "shared/core/ExactDecimal.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <tuple>

namespace ondel::backoffice {

// The printable statement of one trading account: its open positions, closed deals and ledger as fetched (any
// list may have failed or been cut short), the account's rows only, in time order, with exact totals.
class AccountStatement {
public:
    struct Branding {
        QString Broker;
        QString LogoDataUri;  // a data:image/ URI, or empty
        QString AccentHex;    // "#RRGGBB" or "#RRGGBBAA"
        bool operator==(const Branding&) const = default;
    };
    struct SummaryRow {
        QString Label;
        core::ExactDecimal Number;
        bool Toned = false;
        bool operator==(const SummaryRow&) const = default;
    };
    struct Workbook {
        QByteArray Bytes;  // empty when it could not be written
        QString Error;
        bool Ok() const { return Error.isEmpty(); }
    };

    AccountStatement(ManageAccount account, StatementCsv::Section<ManagePosition> positions, StatementCsv::Section<ManageDeal> deals,
                     StatementCsv::Section<AccountTimelineRow> ledger, const QDateTime& nowUtc, Branding branding);

    int MissingSections() const;
    const QList<ManagePosition>& Open() const { return _open; }
    const QList<ManageDeal>& Closed() const { return _closed; }
    const QList<AccountTimelineRow>& Ledger() const { return _ledger; }
    int Counted() const { return _counted; }
    const core::ExactDecimal& ClosedPnl() const { return _closedPnl; }
    const core::ExactDecimal& ClosedCommission() const { return _closedCommission; }
    const core::ExactDecimal& ClosedSwap() const { return _closedSwap; }
    core::ExactDecimal Net() const { return _closedPnl + _closedCommission + _closedSwap; }
    int Wins() const { return _wins; }
    const core::ExactDecimal& Floating() const { return _floating; }
    const core::ExactDecimal& OpenCommission() const { return _openCommission; }
    const core::ExactDecimal& OpenSwap() const { return _openSwap; }
    QString Ccy() const;
    QString Generated() const;
    QList<std::pair<QString, QString>> HeaderRows() const;
    QList<SummaryRow> SummaryRows() const;

    QString ToHtml() const;
    Workbook ToXlsx() const;

    // The commission as the client bears it: always a cost.
    static double Commission(double commission);
    static double Swap(double swap) { return swap; }
    static bool Voided(const ManageDeal& deal);
    // A number the text reads as (blanks, sign, point, exponent; no grouping), else none.
    static std::optional<double> Amount(const QString& text);
    static QString Side(const QString& side);
    static QString Ticket(qint64 ticket, const QString& fallback);
    // "yyyy.MM.dd HH:mm:ss" in UTC, the text unchanged when it is no time.
    static QString T(const QString& time);
    static QString Note(const AccountTimelineRow& row);
    // The brand colour as "#RRGGBB", or "#333333" when it is not one.
    static QString Accent(const QString& hex);
    // The logo's img element, or nothing unless the URI is an embedded image.
    static QString Logo(const QString& dataUri, const QString& alt);

private:
    ManageAccount _a;
    Branding _b;
    QDateTime _nowUtc;
    StatementCsv::Section<ManagePosition> _pos;
    StatementCsv::Section<ManageDeal> _deals;
    StatementCsv::Section<AccountTimelineRow> _led;
    QList<ManagePosition> _open;
    QList<ManageDeal> _closed;
    QList<AccountTimelineRow> _ledger;
    int _counted = 0;
    int _wins = 0;
    core::ExactDecimal _closedPnl, _closedCommission, _closedSwap, _floating, _openCommission, _openSwap;
};

}  // namespace ondel::backoffice
