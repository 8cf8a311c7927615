/*
 * Turns one set of changed settings and the ticked symbols into bulk requests, then gathers the
 * answers into rows and the messages built from them. BulkPlan::Check comes first, because Calls
 * builds its requests without testing the numbers again. Calls and Unsaved split the ticked
 * symbols by whether they have a BrokerSymbolId. BulkOutcome then takes both parts: AddCall or
 * AddRefused for the ids of a call, AddUnsaved for the rest. Counts and texts are worked out from
 * Rows on each request, so they cover only what has been added by then.
 */
#include "shared/backoffice/symbols/BulkEdit.h"

#include "shared/api/PlainError.h"
#include "shared/trading/quotes/PricingMath.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace ondel::backoffice {

using api::JsonBody;

namespace {

// Missing text and unreadable text both give no value, so Check tests that a setting is present
// before it calls the text wrong.
std::optional<double> BulkNumber(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    return io::ParseInvariantDouble(*text);
}

// Builds the part of "set" that is the same for every symbol. Presence decides, not the value:
// Enabled holding false is still sent. The markup is left to Calls, since its pip text depends on
// the symbol's digits.
JsonBody::Object BulkCommon(const BulkSet& set) {
    JsonBody::Object o;
    if (set.Enabled)
        o.emplace_back(QStringLiteral("enabled"), *set.Enabled);
    if (set.SwapLong)
        o.emplace_back(QStringLiteral("swapLong"), *set.SwapLong);
    if (set.SwapShort)
        o.emplace_back(QStringLiteral("swapShort"), *set.SwapShort);
    if (set.MaxLot)
        o.emplace_back(QStringLiteral("maxLot"), *set.MaxLot);
    // A list that is present but empty goes out as an empty array, which differs from leaving the
    // key out.
    if (set.Sessions) {
        JsonBody::Array sessions;
        for (const SymbolSession& s : *set.Sessions)
            sessions.emplace_back(JsonBody::Object{{QStringLiteral("kind"), s.Kind},
                                                   {QStringLiteral("dayOfWeek"), s.DayOfWeek},
                                                   {QStringLiteral("openTime"), s.OpenTime},
                                                   {QStringLiteral("closeTime"), s.CloseTime}});
        o.emplace_back(QStringLiteral("sessions"), std::move(sessions));
    }
    return o;
}

QString BulkName(const QHash<QString, QString>& namesById, const QString& id) { return namesById.value(id, id); }

}  // namespace

bool BulkPlan::Num(const std::optional<QString>& text) { return BulkNumber(text).has_value(); }

// The first failing test wins, so one message comes back at a time; an empty text means the edit
// may go on.
QString BulkPlan::Check(const BulkSet& set, bool anyTicked) {
    if (!anyTicked)
        return QStringLiteral("Tick the symbols first");
    if (set.IsEmpty())
        return QStringLiteral("Choose at least one setting to change");
    if (set.MarkupPoints && !Num(set.MarkupPoints))
        return QStringLiteral("Markup: a number of points");
    if (set.SwapLong && !Num(set.SwapLong))
        return QStringLiteral("Swap long: a number");
    if (set.SwapShort && !Num(set.SwapShort))
        return QStringLiteral("Swap short: a number");
    if (set.MaxLot) {
        const auto v = BulkNumber(set.MaxLot);
        // Written as !(v > 0) so that a NaN is refused too, which v <= 0 would let through.
        if (!v || !(*v > 0))
            return QStringLiteral("Max volume: a number above 0");
    }
    return {};
}

// The id test is the exact opposite of the one in Calls. Change both together, or a symbol could
// be sent and also reported as unsaved, or drop out of both.
QList<BrokerSymbol> BulkPlan::Unsaved(const QList<BrokerSymbol>& symbols) {
    QList<BrokerSymbol> out;
    std::copy_if(symbols.cbegin(), symbols.cend(), std::back_inserter(out), [](const BrokerSymbol& s) { return s.BrokerSymbolId.isEmpty(); });
    return out;
}

QList<BulkCall> BulkPlan::Calls(const QList<BrokerSymbol>& symbols, const BulkSet& set) {
    QList<BulkCall> calls;
    // Without a markup all symbols take the same values, so one call carries them. With no saved
    // symbol the list stays empty, and no request without ids is made.
    if (!set.MarkupPoints) {
        BulkCall call{{}, BulkCommon(set)};
        for (const BrokerSymbol& s : symbols)
            if (!s.BrokerSymbolId.isEmpty())
                call.Ids.append(s.BrokerSymbolId);
        if (!call.Ids.isEmpty())
            calls.append(call);
        return calls;
    }
    // Ordinal order of the pip texts, as QString's operator< compares.
    std::map<QString, QStringList> byPips;
    // The same points can be different pips on symbols with different Digits, so the ids are
    // grouped by the resulting text, one call per text.
    for (const BrokerSymbol& s : symbols)
        if (!s.BrokerSymbolId.isEmpty())
            byPips[trading::PricingMath::PointsToPips(*set.MarkupPoints, s.Digits).Value].append(s.BrokerSymbolId);
    for (const auto& [pips, ids] : byPips) {
        BulkCall call{ids, BulkCommon(set)};
        call.Set.emplace_back(QStringLiteral("spreadMarkup"), pips);
        calls.append(call);
    }
    return calls;
}

// Rows follow the answer's order, then come the sent ids it left out. Sent A, B, C and answered B,
// A gives B, A, C, with C failed as NoAnswer. An answer without a "results" array fails every id
// that way.
void BulkOutcome::AddCall(const QStringList& ids, const io::JsonElement& answer, const QHash<QString, QString>& namesById) {
    QStringList answered;
    if (answer.IsObject() && answer[u"results"].IsArray()) {
        for (const io::JsonElement& e : answer[u"results"].Items()) {
            const QString id = e[u"id"].IsString() ? e[u"id"].String() : QString();
            answered.append(id);
            // Only a boolean true counts as changed; a missing "ok" or one of another type is a
            // failure.
            const bool ok = e[u"ok"].IsBool() && e[u"ok"].Bool().value_or(false);
            QString error;
            if (!ok)
                error = api::PlainError::Map(e[u"error"].IsString() ? e[u"error"].String() : QStringLiteral("not changed"), false, std::nullopt);
            Rows.append({id, BulkName(namesById, id), ok, error});
        }
    }
    for (const QString& id : ids)
        if (!answered.contains(id))
            Rows.append({id, BulkName(namesById, id), false, NoAnswer});
}

void BulkOutcome::AddRefused(const QStringList& ids, const QString& error, const QHash<QString, QString>& namesById) {
    for (const QString& id : ids)
        Rows.append({id, BulkName(namesById, id), false, error});
}

// These symbols have no id to look up, so the name comes from the record itself.
void BulkOutcome::AddUnsaved(const QList<BrokerSymbol>& symbols) {
    for (const BrokerSymbol& s : symbols)
        Rows.append({QString(), s.SymbolName, false, BulkPlan::UnsavedReason});
}

int BulkOutcome::Changed() const {
    return int(std::count_if(Rows.cbegin(), Rows.cend(), [](const BulkRowResult& r) { return r.Ok; }));
}

QList<BulkRowResult> BulkOutcome::Failures() const {
    QList<BulkRowResult> out;
    std::copy_if(Rows.cbegin(), Rows.cend(), std::back_inserter(out), [](const BulkRowResult& r) { return !r.Ok; });
    return out;
}

QString BulkOutcome::Summary() const {
    if (Failed() > 0)
        return QStringLiteral("%1 changed \u00B7 %2 not changed").arg(Changed()).arg(Failed());
    return QStringLiteral("%1 symbol%2 changed").arg(Changed()).arg(Changed() == 1 ? QString() : QStringLiteral("s"));
}

// Gives a text only when every row failed with the same error. The empty check must come first, as
// first() needs a row.
QString BulkOutcome::SameReason() const {
    if (Rows.isEmpty() || Changed() > 0)
        return {};
    const QString& first = Rows.first().Error;
    return std::all_of(Rows.cbegin(), Rows.cend(), [&](const BulkRowResult& r) { return r.Error == first; }) ? first : QString();
}

// Names at most three failures. With 1 changed and 5 failed it reads "1 changed · 5 not changed:
// ", three symbols with their errors, then " · 2 more".
QString BulkOutcome::Toast() const {
    if (Failed() == 0)
        return Summary();
    const QList<BulkRowResult> failures = Failures();
    QStringList shown;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, failures.size()); ++i)
        shown.append(failures[i].Symbol + u' ' + failures[i].Error);
    QString toast = Summary() + QStringLiteral(": ") + shown.join(QStringLiteral(" \u00B7 "));
    if (failures.size() > 3)
        toast += QStringLiteral(" \u00B7 %1 more").arg(failures.size() - 3);
    return toast;
}

}  // namespace ondel::backoffice
