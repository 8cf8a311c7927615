#pragma once

#include "shared/api/records/PeriodSummary.h"
#include "shared/backoffice/money/FundsHistory.h"
#include "shared/backoffice/records/ManageDeal.h"
#include "shared/backoffice/statements/AccountStatement.h"
#include "shared/trading/statement/WorkbookPackage.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// One account of a ranged statement: the server's period summary and, for detail, its trades and cash movements.
struct StatementAccount {
    api::PeriodSummary Summary;
    QString FullName;
    QList<ManageDeal> Trades;
    QList<FundsHistoryRow> Cash;
    double InitialBalance = 0;  // the starting balance booked in the period (InitialBalance::In)
    bool TradesTruncated = false;

    bool operator==(const StatementAccount&) const = default;
};

// A statement of one account or a set of accounts over a period, with one total per currency; the figures and
// the reconciliation are the server's, worded here.
class RangedStatement {
public:
    RangedStatement(QString subject, const QDateTime& from, const QDateTime& to, const QDateTime& now, QList<StatementAccount> accounts,
                    std::optional<QList<api::SummaryTotal>> totals, bool detail, AccountStatement::Branding branding);

    // One account and at most one currency total: printed as that account's statement.
    bool Single() const { return _accounts.size() == 1 && _totals.size() <= 1; }
    QString Range() const;
    QString Generated() const;
    QList<std::pair<QString, QString>> HeaderRows() const;

    QString ToHtml() const;
    QString ToCsv() const;
    AccountStatement::Workbook ToXlsx() const;

    static QString M(const QString& amount);
    static QString M(double value);
    static std::optional<double> Num(const QString& text) { return AccountStatement::Amount(text); }
    static QString Side(const QString& side) { return AccountStatement::Side(side); }
    static QString Dur(const ManageDeal& trade);
    // "deleted", "voided" or "closed".
    static QString Status(const ManageDeal& trade);
    static double CommissionCost(const ManageDeal& trade);
    static double SwapCost(const ManageDeal& trade) { return -trade.Swap; }
    static QString CashType(const FundsHistoryRow& row);
    static QString Reconciled(const api::PeriodSummary& summary);

    // The workbook builder: cells are written without their column, which each row assigns when it closes.
    class Xlsx {
    public:
        static constexpr int Vol = 1, Money_ = 2, Bold = 3;
        static constexpr char16_t Marker = u'\u0001';

        void Sheet(const QString& name, const QList<int>& widths);
        QString S(const QString& text, int style = 0) const;
        QString Num(double value, int style = 0) const;
        QString N(qint64 value) const { return Num(double(value)); }
        QString Money(double value) const { return Num(value, Money_); }
        QString M(const QString& amount) const;
        void Row(const QStringList& cells = {});
        // The next column's letters: 0 → A, 25 → Z, 26 → AA.
        QString Col();
        AccountStatement::Workbook Build();

    private:
        void CloseSheet();
        QList<trading::WorkbookPackage::Sheet> _sheets;
        QString _name, _cols, _rows;
        int _r = 1;
        int _c = 0;
    };

private:
    QString _subject;
    QDateTime _from, _to, _now;
    QList<StatementAccount> _accounts;
    QList<api::SummaryTotal> _totals;
    bool _detail = false;
    AccountStatement::Branding _b;
};

}  // namespace ondel::backoffice
