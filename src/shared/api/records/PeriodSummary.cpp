/*
 * Reads statement summaries, currency totals and realized profit figures from JSON. The statement
 * records are tolerant: each FromJson fills gaps with defaults and passes nested sections through
 * Obj to the section's own FromJson. TradePeriods::Parse is strict instead and gives nothing when
 * a profit figure can't be read.
 */
#include "shared/api/records/PeriodSummary.h"

#include "shared/api/records/RecordFields.h"

namespace ondel::api {

namespace {
const QString kZero = QStringLiteral("0.00");

QString Money(const io::JsonElement& e, QStringView key) { return JsonExt::GetStringOr(e, key, kZero); }
int CountOf(const io::JsonElement& e, QStringView key) { return fields::Whole(e, key, 0); }
// False only for the JSON literal false.
bool NotFalse(const io::JsonElement& e, QStringView key) { return e.Get(key).Kind() != io::JsonKind::False; }

// The member's text, or for any other kind its JSON, parsed as an invariant number.
std::optional<double> Figure(const io::JsonElement& e, QStringView key) {
    const io::JsonElement value = e.Get(key);
    // A missing member has no text to parse, so it leaves before the conversion.
    if (value.IsUndefined())
        return std::nullopt;
    // The string "12.5" and the number 12.5 both give 12.5, while null becomes the text "null" and
    // fails to parse.
    return io::ParseInvariantDouble(value.IsString() ? value.String() : QString::fromUtf8(value.ToJson()));
}
}  // namespace

SummaryTrades SummaryTrades::FromJson(const io::JsonElement& e) {
    // The values fill the fields by position. Neighbours share a type, so a changed field order in
    // the struct would compile and silently swap figures; the same holds for the other braced
    // returns here.
    return {CountOf(e, u"count"),        CountOf(e, u"wins"),       CountOf(e, u"losses"),
            Money(e, u"winRate"),      Money(e, u"volumeLots"), Money(e, u"grossPnl"),
            Money(e, u"commission"),   Money(e, u"swap"),       Money(e, u"netPnl")};
}

SummaryVoided SummaryVoided::FromJson(const io::JsonElement& e) {
    return {CountOf(e, u"count"),      Money(e, u"volumeLots"), Money(e, u"grossPnl"),
            Money(e, u"commission"), Money(e, u"reversal"),   Money(e, u"net")};
}

SummaryFunds SummaryFunds::FromJson(const io::JsonElement& e) {
    return {Money(e, u"deposits"),    Money(e, u"withdrawals"),  Money(e, u"creditIn"),
            Money(e, u"creditOut"),   Money(e, u"creditUsed"),   Money(e, u"adjustments"),
            Money(e, u"transfersIn"), Money(e, u"transfersOut"), Money(e, u"nbp"),
            Money(e, u"ibCommission"), Money(e, u"deletedTrades")};
}

SummaryReconciliation SummaryReconciliation::FromJson(const io::JsonElement& e) {
    // ComputedClosing is empty when missing, not "0.00", so an absent figure can be told from a
    // zero one.
    return {fields::Text(e, u"computedClosing"), Money(e, u"difference"), NotFalse(e, u"ok")};
}

io::JsonElement PeriodSummary::Obj(const io::JsonElement& element, QStringView key) { return fields::Obj(element, key); }

// Zero here can mean either a real zero or unreadable text; a caller that must tell them apart has
// to parse the text itself.
double PeriodSummary::D(const QString& text) { return io::ParseInvariantDouble(text).value_or(0); }

PeriodSummary PeriodSummary::FromJson(const io::JsonElement& e) {
    using fields::Text;
    return {Text(e, u"accountId"),
            Text(e, u"accountNumber"),
            Text(e, u"currency"),
            Text(e, u"from"),
            Text(e, u"to"),
            Money(e, u"openingBalance"),
            Money(e, u"closingBalance"),
            SummaryTrades::FromJson(Obj(e, u"trades")),
            SummaryVoided::FromJson(Obj(e, u"voided")),
            SummaryFunds::FromJson(Obj(e, u"funds")),
            Money(e, u"net"),
            SummaryReconciliation::FromJson(Obj(e, u"reconciliation"))};
}

SummaryTotal SummaryTotal::FromJson(const io::JsonElement& e) {
    return {fields::Text(e, u"currency"),
            CountOf(e, u"accounts"),
            Money(e, u"openingBalance"),
            Money(e, u"closingBalance"),
            SummaryTrades::FromJson(PeriodSummary::Obj(e, u"trades")),
            SummaryVoided::FromJson(PeriodSummary::Obj(e, u"voided")),
            SummaryFunds::FromJson(PeriodSummary::Obj(e, u"funds")),
            Money(e, u"net"),
            NotFalse(e, u"reconciled")};
}

std::optional<TradePeriods> TradePeriods::Parse(const io::JsonElement& e) {
    if (!e.IsObject())
        return std::nullopt;
    const auto day = Figure(e, u"dayRealizedPnl");
    const auto week = Figure(e, u"weekRealizedPnl");
    // Tests for presence, not value: a profit of 0 is kept, but one unreadable figure rejects
    // both.
    if (!day || !week)
        return std::nullopt;
    return TradePeriods{fields::Text(e, u"asOf"), fields::Text(e, u"dayStart"), fields::Text(e, u"weekStart"), *day,
                        *week};
}

}  // namespace ondel::api
