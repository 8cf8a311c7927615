/*
 * Projects the account's margin with a new order added and blocks the order when the resulting
 * level is too low. Evaluate describes the order as one more leg, and AccountValuation supplies
 * both the present summary and the used margin after it. The remaining functions write, recognise
 * and trim the notices; they are tied together by the prefix and tag constants, so a change of
 * wording must go through those.
 */
#include "shared/trading/ticket/PreTradeGate.h"

#include "shared/core/Decimal.h"
#include "shared/trading/account/AccountValuation.h"
#include "shared/trading/account/HedgedMargin.h"

#include <cmath>

namespace ondel::trading {

// Blocked is false here as well, so a caller has to read Priced to tell a missing verdict from a
// pass.
const PreTradeGate::Result PreTradeGate::Result::NotPriced{};

PreTradeGate::Result PreTradeGate::Evaluate(const AccountTerms& terms, AccountValuation& open, const AccountMath::PctFor& hedgedPctFor,
                                            const AccountMath::RateFor& rateFor, const NewOrder& order) {
    if (!order.Rate || !(order.Volume > 0) || !(order.ContractSize > 0) || !(order.FillPrice > 0))
        return Result::NotPriced;
    const int leverage = terms.Leverage > 0 ? terms.Leverage : 1;
    // The leg's margin is in account currency: 100,000 × 0.1 lots × 1.10 / leverage 100 × rate 1
    // gives 110.
    const HedgedMargin::Leg leg{order.Symbol, order.IsBuy, order.Volume,
                                order.ContractSize * order.Volume * order.FillPrice / leverage * *order.Rate, order.HedgedMarginPct};
    double usedAfter = 0;
    const AccountSummary now = open.Summary(terms.Balance, leverage, terms.Credit, hedgedPctFor, rateFor, leg, usedAfter);
    // An open position without a price or a rate leaves the account unvalued: no verdict.
    if (now.UnpricedPositions > 0)
        return Result::NotPriced;
    const double equity = now.Equity;
    const double used = now.UsedMargin;

    Result r;
    r.Priced = true;
    r.Equity = equity;
    r.UsedMargin = used;
    r.UsedMarginAfter = usedAfter;
    r.Available = equity - used;
    // An order that adds no margin, such as one offset by an opposite position, is never blocked,
    // even when the account is already under the margin-call level.
    if (usedAfter <= used + 1e-9) {
        r.Required = 0;
        r.LevelAfter = used > 0 ? equity / used * 100 : 0;
        return r;
    }
    r.Required = usedAfter - used;
    // Equity 1,000 with 400 used and 1,250 used afterwards gives a level of 80, which a threshold
    // of 100 blocks. A level of exactly 100 blocks too.
    r.LevelAfter = equity / (used + r.Required) * 100;
    const double threshold = terms.MarginCallLevel > 0 ? terms.MarginCallLevel : 100;
    // A level that is not a number blocks too.
    r.Blocked = !(r.LevelAfter > threshold);
    if (r.Blocked)
        r.Message = Message(r.Required, r.Available, terms.Currency);
    return r;
}

QString PreTradeGate::Message(double required, double freeMargin, const QString& currency) {
    return LivePrefix + QStringLiteral(": need ") + Money(required) + QStringLiteral(" \u00B7 free ") + Money(freeMargin) + u' ' + Cur(currency);
}

QString PreTradeGate::Money(double amount) {
    return Decimal::Format(amount, u"#,0.00", Decimal::Minus::True);
}

QString PreTradeGate::Cur(const QString& currency) {
    const QString code = currency.trimmed().toUpper();
    return code.isEmpty() ? QStringLiteral("USD") : code;
}

bool PreTradeGate::IsMarginRefusal(const QString& text) {
    if (text.isNull())
        return false;
    if (text.startsWith(SellTag)) {
        // Both halves must be margin refusals; one side refused for another reason makes the whole
        // notice something else.
        const qsizetype buy = text.indexOf(BuyTag);
        if (buy > 0)
            return IsMarginRefusal(text.mid(SellTag.size(), buy - SellTag.size()))
                && IsMarginRefusal(text.mid(buy + BuyTag.size()));
    }
    return text.startsWith(Prefix) || text.startsWith(LivePrefix) || text.contains(QStringLiteral(": ") + Prefix)
        || text.contains(QStringLiteral(": ") + LivePrefix);
}

QString PreTradeGate::StripNotice(const QString& text) {
    // Looks anywhere in the text, so a notice of both sides is dropped whole even if just one side
    // is about margin.
    if (text.isEmpty() || text.contains(LivePrefix) || text.contains(Prefix))
        return QString();
    return text;
}

QString PreTradeGate::WithoutCurrency(const QString& text) {
    if (!IsMarginRefusal(text))
        return text;
    const qsizetype blank = text.lastIndexOf(u' ');
    if (blank <= 0 || text.size() - blank - 1 != 3)
        return text;
    const QString code = text.mid(blank + 1);
    // The last character must be a letter because an ending such as "9.5" also has three
    // characters and equals its upper case.
    if (code == code.toUpper() && code.back().isLetter())
        return text.left(blank);
    return text;
}

QString PreTradeGate::RefusedLine(const QString& side, double lots, const QString& symbol, const QString& reason) {
    return QStringLiteral("REJECTED \u00B7 ") + side + u' ' + Decimal::Format(lots, u"0.00") + u' ' + symbol + QStringLiteral(" \u00B7 ") + reason;
}

bool PreTradeGate::RefusalLog::ShouldLog(const QString& text, const QDateTime& now) {
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const auto it = _lastLogged.constFind(text);
    // A suppressed repeat does not renew the stored time, so a text that keeps coming is logged
    // again once the window since its last logged entry has passed.
    if (it != _lastLogged.constEnd() && nowMs - *it < RepeatWindowMs)
        return false;
    _lastLogged.insert(text, nowMs);
    return true;
}

}  // namespace ondel::trading
