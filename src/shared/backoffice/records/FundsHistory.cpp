/*
 * Reads the funds history of an account and maps movement types to filter groups and labels. The
 * readers refuse nothing: a value of the wrong kind becomes a default, and a list element that is
 * no object still yields a default entry, so rows and totals keep the number and order of the
 * elements sent.
 */
#include "shared/backoffice/records/FundsHistory.h"

#include "shared/backoffice/records/FundsRequest.h"

#include <cmath>

namespace ondel::backoffice {

namespace {

// A number is not turned into text: an id sent as 17 reads as empty.
QString FundsText(const io::JsonElement& object, const char* key) {
    const io::JsonElement v = object[key];
    return v.IsString() ? v.String() : QString();
}

// Money comes as a decimal text or as a number; anything else is 0.
double FundsNumber(const io::JsonElement& object, const char* key) {
    const io::JsonElement v = object[key];
    // Spaces around the text are dropped before parsing, so " 12.50 " reads as 12.5.
    std::optional<double> d = v.IsString() ? io::ParseInvariantDouble(v.String().trimmed()) : std::nullopt;
    if (!d && v.IsNumber())
        d = v.Double();
    // Infinity and NaN become 0, so that they cannot spread through later sums.
    return d && std::isfinite(*d) ? *d : 0;
}

}  // namespace

FundsHistoryRow FundsHistoryRow::FromJson(const io::JsonElement& row) {
    FundsHistoryRow r;
    if (!row.IsObject())
        return r;
    r.Id = FundsText(row, "id");
    r.Type = FundsText(row, "type");
    r.Status = FundsText(row, "status");
    r.Amount = FundsNumber(row, "amount");
    r.BalanceAfter = FundsNumber(row, "balanceAfter");
    r.Note = FundsText(row, "note");
    r.At = FundsText(row, "at");
    // Anything but a JSON boolean reads as false, so the row then counts as visible to the client.
    r.HiddenFromClient = row[u"hiddenFromClient"].Bool().value_or(false);
    // Kept as text beside the double in BalanceAfter, so a number stays exactly as it was written.
    r.BookedBalanceAfter = BookedBalance::Of(row);
    return r;
}

FundsHistory FundsHistory::FromJson(const io::JsonElement& answer) {
    FundsHistory h;
    if (!answer.IsObject())
        return h;
    h.Currency = FundsText(answer, "currency");
    if (const io::JsonElement rows = answer[u"rows"]; rows.IsArray())
        for (const io::JsonElement& e : rows.Items())
            h.Rows.append(FundsHistoryRow::FromJson(e));
    if (const io::JsonElement totals = answer[u"totals"]; totals.IsArray())
        for (const io::JsonElement& e : totals.Items()) {
            // Declared outside the object test so that the append below also runs for an element
            // that is no object.
            FundsHistoryTotal t;
            if (e.IsObject()) {
                t.Type = FundsText(e, "type");
                t.Amount = FundsNumber(e, "amount");
                const double count = FundsNumber(e, "count");
                // The range is checked before the cast, since converting a double that does not
                // fit an int is undefined; 2e9 lies below the 32-bit limit of 2147483647. 3e9
                // gives 0, 2.6 gives 3.
                t.Count = std::abs(count) < 2e9 ? int(std::nearbyint(count)) : 0;
            }
            h.Totals.append(t);
        }
    return h;
}

// The match is exact and case-sensitive; types outside the two pairs are their own group.
QString FundsHistory::Group(const QString& type) {
    if (type == u"CREDIT_IN" || type == u"CREDIT_OUT")
        return QStringLiteral("CREDIT");
    if (type == u"TRANSFER_IN" || type == u"TRANSFER_OUT")
        return QStringLiteral("TRANSFER");
    return type;
}

QString FundsHistory::TypeLabel(const QString& type) {
    static const std::pair<const char16_t*, const char16_t*> labels[] = {
        {u"DEPOSIT", u"Deposit"},          {u"WITHDRAWAL", u"Withdrawal"},      {u"ADJUSTMENT", u"Adjustment"},
        {u"CREDIT_IN", u"Credit added"},   {u"CREDIT_OUT", u"Credit removed"},  {u"TRANSFER_IN", u"Transfer in"},
        {u"TRANSFER_OUT", u"Transfer out"},
    };
    // An unlisted type falls through the loop and is shown by its code, so a new server type still
    // has a label.
    for (const auto& [code, label] : labels)
        if (type == QStringView(code))
            return QString::fromUtf16(label);
    return type;
}

}  // namespace ondel::backoffice
