/*
 * Turns the server's answer about an account's money movements into rows and totals, then words
 * them for the screen. The answer is parsed once; the filter and the totals line then work from
 * that parsed value and do not change it. Both take the chip codes that Chips lists. Rows and
 * totals arrive as separate lists, and the totals line is built from the server's totals, not by
 * adding up the rows on screen.
 */
#include "shared/backoffice/money/FundsHistory.h"

#include "shared/api/records/JsonExt.h"
#include "shared/backoffice/records/BoFields.h"
#include "shared/backoffice/records/FundsRequest.h"

#include "shared/core/ExactDecimal.h"
#include "shared/core/NumberFormat.h"

#include <QStringList>

namespace ondel::backoffice {

FundsHistoryRow FundsHistoryRow::FromJson(const io::JsonElement& e) {
    // The values fill the struct by position, so their order has to follow the field order in the
    // header. Several neighbours are strings, and two of them swapped would still compile.
    return FundsHistoryRow{bo::Str(e.Get(u"id")),    bo::Str(e.Get(u"type")),
                           bo::Str(e.Get(u"status")), bo::Num(e.Get(u"amount")),
                           bo::Num(e.Get(u"balanceAfter")), bo::Str(e.Get(u"note")),
                           bo::Str(e.Get(u"at")),     api::JsonExt::GetBoolOr(e, u"hiddenFromClient", false),
                           BookedBalance::Of(e)};
}

FundsHistory FundsHistory::FromJson(const io::JsonElement& answer) {
    FundsHistory h;
    h.Currency = bo::Str(answer.Get(u"currency"));
    h.Rows = bo::ItemsOf<FundsHistoryRow>(answer.Get(u"rows"), &FundsHistoryRow::FromJson);
    h.Totals = bo::ItemsOf<FundsHistoryTotal>(answer.Get(u"totals"), [](const io::JsonElement& e) {
        return FundsHistoryTotal{bo::Str(e.Get(u"type")), bo::Num(e.Get(u"amount")), bo::Int(e.Get(u"count"))};
    });
    return h;
}

const QList<std::pair<QString, QString>>& FundsHistory::Chips() {
    // Each code other than ALL has to equal a result of Group, or its chip would match no row.
    static const QList<std::pair<QString, QString>> chips{
        {QStringLiteral("ALL"), QStringLiteral("ALL")},           {QStringLiteral("DEPOSIT"), QStringLiteral("DEPOSITS")},
        {QStringLiteral("WITHDRAWAL"), QStringLiteral("WITHDRAWALS")}, {QStringLiteral("ADJUSTMENT"), QStringLiteral("ADJUSTMENTS")},
        {QStringLiteral("CREDIT"), QStringLiteral("CREDIT")},     {QStringLiteral("TRANSFER"), QStringLiteral("TRANSFERS")}};
    return chips;
}

QString FundsHistory::Group(const QString& type) {
    if (type == u"CREDIT_IN" || type == u"CREDIT_OUT")
        return QStringLiteral("CREDIT");
    if (type == u"TRANSFER_IN" || type == u"TRANSFER_OUT")
        return QStringLiteral("TRANSFER");
    return type;
}

QString FundsHistory::TypeLabel(const QString& type) {
    static const QList<std::pair<QString, QString>> labels{
        {QStringLiteral("DEPOSIT"), QStringLiteral("Deposit")},         {QStringLiteral("WITHDRAWAL"), QStringLiteral("Withdrawal")},
        {QStringLiteral("ADJUSTMENT"), QStringLiteral("Adjustment")},   {QStringLiteral("CREDIT_IN"), QStringLiteral("Credit added")},
        {QStringLiteral("CREDIT_OUT"), QStringLiteral("Credit removed")}, {QStringLiteral("TRANSFER_IN"), QStringLiteral("Transfer in")},
        {QStringLiteral("TRANSFER_OUT"), QStringLiteral("Transfer out")}};
    for (const auto& [code, label] : labels)
        if (code == type)
            return label;
    // A type without a label is shown by its code, so the row still says what it is.
    return type;
}

QList<FundsHistoryRow> FundsHistory::Filter(const QString& chip) const {
    if (chip == u"ALL")
        return Rows;
    QList<FundsHistoryRow> out;
    // The row's group is compared, not its type: CREDIT keeps both CREDIT_IN and CREDIT_OUT, which
    // would not equal the chip themselves.
    for (const FundsHistoryRow& r : Rows)
        if (Group(r.Type) == chip)
            out.append(r);
    return out;
}

QString FundsHistory::TotalsText(const QString& chip) const {
    // Signs are kept as sent: 100 for CREDIT_IN and −30 for CREDIT_OUT give 70. A type the server
    // sent no total for adds nothing, so its part still appears, with a zero amount.
    const auto sum = [this](std::initializer_list<const char16_t*> types) {
        core::ExactDecimal total;
        for (const FundsHistoryTotal& t : Totals)
            for (const char16_t* type : types)
                if (t.Type == QStringView(type))
                    total += core::ExactDecimal::FromDouble(t.Amount).value_or(core::ExactDecimal());
        return total.Format(core::NumberFormat::MoneyPattern, core::Decimal::Minus::True);
    };
    const bool all = chip == u"ALL";
    QStringList parts;
    if (all || chip == u"DEPOSIT")
        parts.append(QStringLiteral("Deposits ") + sum({u"DEPOSIT"}));
    if (all || chip == u"WITHDRAWAL")
        parts.append(QStringLiteral("Withdrawals ") + sum({u"WITHDRAWAL"}));
    if (all || chip == u"ADJUSTMENT")
        parts.append(QStringLiteral("Adjustments ") + sum({u"ADJUSTMENT"}) + QStringLiteral(" (not counted in deposits)"));
    if (all || chip == u"CREDIT")
        parts.append(QStringLiteral("Credit ") + sum({u"CREDIT_IN", u"CREDIT_OUT"}));
    if (all || chip == u"TRANSFER")
        parts.append(QStringLiteral("Transfers ") + sum({u"TRANSFER_IN", u"TRANSFER_OUT"}));
    // Tidied for this line only, so " usd" ends the text as USD while Currency keeps what was
    // sent. An empty code adds no trailing space.
    const QString ccy = Currency.trimmed().toUpper();
    return parts.join(QStringLiteral(" \u00B7 ")) + (ccy.isEmpty() ? QString() : u' ' + ccy);
}

}  // namespace ondel::backoffice
