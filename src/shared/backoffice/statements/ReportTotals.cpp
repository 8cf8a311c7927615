/*
 * Finds the columns of a text table that can be added up, sums them exactly, and puts client
 * details beside account numbers. Of asks IsSummed about each header; IsSummed goes by words in
 * the header and then lets IsNumeric check the cells, so the summing loop meets only numbers and
 * blanks. Both the check and the sum read cells through ReportCell, which keeps them in agreement.
 */
#include "shared/backoffice/statements/ReportTotals.h"

#include "shared/core/ExactDecimal.h"

namespace ondel::backoffice {

using core::ExactDecimal;

namespace {

std::optional<ExactDecimal> ReportCell(const QString& text) {
    QStringView t = QStringView(text).trimmed();
    // The size test leaves a lone apostrophe in place, while "'-5" is read as "-5".
    if (t.size() > 1 && t.front() == u'\'')
        t = t.mid(1);
    return ExactDecimal::Parse(t);
}

}  // namespace

const QStringList& ReportTotals::Summed() {
    static const QStringList words = {"volume", "commission", "swap",    "p&l",    "profit",  "realized", "amount",
                                      "fee",    "net",        "revenue", "payout", "deposit", "withdraw"};
    return words;
}

std::optional<double> ReportTotals::TryNum(const QString& text) {
    const auto d = ReportCell(text);
    return d ? std::optional<double>(d->ToDouble()) : std::nullopt;
}

bool ReportTotals::IsNumeric(const QList<QStringList>& rows, int column) {
    // Stays false when the column has only blank cells or rows too short to reach it, so an empty
    // column gets no total of 0.00.
    bool any = false;
    for (const QStringList& row : rows) {
        if (row.size() <= column || row[column].trimmed().isEmpty())
            continue;
        if (!ReportCell(row[column]))
            return false;
        any = true;
    }
    return any;
}

bool ReportTotals::IsCost(const QString& header) { return header.contains(QLatin1String("commission"), Qt::CaseInsensitive); }

bool ReportTotals::IsSummed(const QString& header, const QList<QStringList>& rows, int column) {
    static const QStringList excluded = {"price", "ticket", "account", "position", "deal", "rate"};
    const QString h = header.toLower();
    // Exclusions go first: "Deposit rate" contains "deposit", yet "rate" keeps it from being
    // summed.
    for (const QString& w : excluded)
        if (h.contains(w))
            return false;
    for (const QString& w : Summed())
        if (h.contains(w))
            return IsNumeric(rows, column);
    return false;
}

QList<ReportTotals::Total> ReportTotals::Of(const QStringList& headers, const QList<QStringList>& rows) {
    QList<Total> out;
    for (int i = 0; i < headers.size(); ++i) {
        if (!IsSummed(headers[i], rows, i))
            continue;
        // Costs add up by size, so commission cells of -3.50 and 3.50 give 7.00 rather than 0.00.
        const bool cost = IsCost(headers[i]);
        ExactDecimal sum;
        for (const QStringList& row : rows)
            if (row.size() > i)
                if (const auto v = ReportCell(row[i]))
                    sum += cost ? v->Abs() : *v;
        QString label = headers[i].toUpper();
        label.replace(u'_', u' ');
        // The sign comes from the rounded sum, so that cells of 0.3, −0.1 and −0.2 never show "−0.00".
        const ExactDecimal shown = sum.Round(2, ExactDecimal::Rounding::HalfAwayFromZero);
        const QString value = (shown.IsNegative() ? QStringLiteral("\u2212") : QString()) + shown.Abs().Format(u"#,##0.00");
        // An invalid sum keeps its label but shows an empty value.
        out.append({label, sum.IsValid() ? value : QString(), QString()});
    }
    return out;
}

QString ReportTotals::Unsigned(const QString& text) {
    // A text that is no number comes back untouched, with its apostrophe if it has one.
    const auto v = ReportCell(text);
    return v ? v->Abs().Format(u"0.00") : text;
}

ReportTotals::Table ReportTotals::WithClient(const QStringList& headers, const QList<QStringList>& rows,
                                             const QHash<QString, ManageAccount>& accounts) {
    int account = -1;
    bool hasClient = false;
    for (int i = 0; i < headers.size(); ++i) {
        if (account < 0 && headers[i].compare(QLatin1String("account"), Qt::CaseInsensitive) == 0)
            account = i;
        if (headers[i].compare(QLatin1String("client"), Qt::CaseInsensitive) == 0)
            hasClient = true;
    }
    // Without an account column or an account list there is nothing to look up, and a table that
    // already has a client column must not get a second one.
    if (account < 0 || accounts.isEmpty() || hasClient)
        return {headers, rows};
    Table t{headers, {}};
    t.Headers.insert(account + 1, QStringLiteral("Client"));
    t.Headers.insert(account + 2, QStringLiteral("Group"));
    t.Rows.reserve(rows.size());
    for (QStringList row : rows) {
        // A short row is padded up to its account cell, because that cell is read next and the
        // inserts need a valid index. An unknown account still gets two empty cells, which keeps
        // the later cells under their headers.
        while (row.size() <= account)
            row.append(QString());
        const auto it = accounts.constFind(row[account].trimmed());
        row.insert(account + 1, it == accounts.constEnd() ? QString() : it->FullName);
        row.insert(account + 2, it == accounts.constEnd() ? QString() : it->GroupName);
        t.Rows.append(row);
    }
    return t;
}

}  // namespace ondel::backoffice
