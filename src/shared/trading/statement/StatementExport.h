#pragma once

#include "shared/api/records/AccountInfo.h"
#include "shared/api/records/HistoryRow.h"
#include "shared/api/records/PeriodSummary.h"
#include "shared/api/records/TransactionRow.h"
#include "shared/trading/history/HistoryTotals.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ondel::trading {

// The closed-trade statement of one account over one period, and its two document writers.
// Pure: it reads only what it is given and writes every number and time in the invariant culture.
class StatementExport {
public:
    struct Header {
        QString Broker;
        QString Account;
        QString Name;
        QString Currency;
        int Leverage = 0;
        QString Period;
        double Balance = 0;
        QString GeneratedUtc;
        bool operator==(const Header&) const = default;
    };

    struct Period {
        api::PeriodSummary Summary;
        double InitialBalance = 0;
        QList<api::TransactionRow> CashFlow;
        bool operator==(const Period&) const = default;
    };

    StatementExport(Header header, const QList<api::HistoryRow>& rows, std::optional<Period> summary = std::nullopt);
    StatementExport(Header header, const QList<api::HistoryRow>& rows, QList<HistoryTotals::Deal> deals,
                    std::optional<Period> summary = std::nullopt);

    static Header HeaderFor(const api::AccountInfo& account, const QString& broker, const QString& accountNumber,
                            const QString& name, const QString& period, const QString& generatedUtc);

    const Header& Head() const { return _h; }
    const QList<api::HistoryRow>& Rows() const { return _rows; }
    const std::optional<Period>& Summary() const { return _summary; }

    // Rows as the page and the workbook list them: by last close, oldest first, the voided ones after the trades.
    static QList<api::HistoryRow> ReadingOrder(QList<api::HistoryRow> rows);

    QList<api::HistoryRow> Trades() const;
    QList<api::HistoryRow> VoidedRows() const;
    int TradeCount() const;
    double Profit() const;
    double Commission() const;
    double Swap() const;
    double Net() const { return (Profit() + Commission()) + Swap(); }
    int Wins() const;
    // The caption of the total row: "Total · 2 trades · 1 profitable" ("1 trade" for one).
    QString TotalText() const;

    static double RowVolume(const api::HistoryRow& row);
    static std::optional<double> RowClose(const api::HistoryRow& row);
    static double RowPnl(const api::HistoryRow& row);
    static QString RowReason(const api::HistoryRow& row);
    // Money text: two decimals, grouped, true minus.
    static QString N(double value);
    // Time text: the instant in UTC as "yyyy.MM.dd HH:mm:ss", or the text unchanged when it is no time.
    static QString T(const QString& text);
    static QString Escape(const QString& text);
    // The text without the characters XML 1.0 forbids: controls are dropped, broken surrogates and
    // non-characters become U+FFFD. One such character makes a spreadsheet reader drop the rest of the sheet.
    static QString XmlSafe(const QString& text);
    // An amount as its two-decimal text shows it: the totals add what the rows show.
    static double Cents(double value);

    QString ToHtml() const;
    QByteArray ToXlsx() const;

private:
    Header _h;
    QList<api::HistoryRow> _rows;
    std::optional<QList<HistoryTotals::Deal>> _totals;
    std::optional<Period> _summary;
};

}  // namespace ondel::trading
