/*
 * Reads the answer to a bulk level change, one record per row plus the totals. The caller's code
 * reader is handed down to each row and used only for refused ones. Totals come from the answer
 * itself and are not recounted from the rows.
 */
#include "shared/api/records/BulkModifyResult.h"

#include "shared/api/records/RecordFields.h"

namespace ondel::api {

namespace {
// Keeps an absent level apart from an empty text; a level sent as a JSON number also gives none,
// since no text is made from it.
std::optional<QString> TextOnly(const io::JsonElement& row, QStringView key) {
    const io::JsonElement value = row.Get(key);
    return value.IsString() ? std::optional<QString>(value.String()) : std::nullopt;
}
}  // namespace

std::optional<QString> BulkModifyRow::AmountRefusalText(const io::JsonElement& row) {
    static const QStringList kCodes = {
        QStringLiteral("AMOUNT_SLTP_NOT_AVAILABLE"), QStringLiteral("AMOUNT_INVALID"),
        QStringLiteral("AMOUNT_BOTH_UNITS"),         QStringLiteral("AMOUNT_ALREADY_REACHED"),
        QStringLiteral("AMOUNT_INSIDE_SPREAD"),      QStringLiteral("NO_CONVERSION_RATE"),
    };
    // Without a listed amount code the row's messages are not taken as amount wording, even when
    // they are filled.
    if (!kCodes.contains(fields::Text(row, u"amountCode")))
        return std::nullopt;
    for (const char16_t* key : {u"message", u"amountMessage", u"error"})
        if (const QString text = fields::Text(row, QStringView(key)); !text.isEmpty())
            return text.left(300);
    return std::nullopt;
}

BulkModifyRow BulkModifyRow::FromJson(const io::JsonElement& row, RowRefusalCode codeOf) {
    BulkModifyRow r;
    r.PositionId = fields::Text(row, u"positionId");
    // Only the JSON literal true counts as success; a missing member, the text "true" or the
    // number 1 makes the row refused.
    r.Ok = row.Get(u"ok").Kind() == io::JsonKind::True;
    r.Error = fields::Text(row, u"error");
    r.SlPrice = TextOnly(row, u"slPrice");
    r.TpPrice = TextOnly(row, u"tpPrice");
    if (!r.Ok) {
        r.RefusalCode = codeOf ? codeOf(row) : QString();
        // Covers both a missing reader and a reader that returned nothing, so a refused row always
        // has a code.
        if (r.RefusalCode.isEmpty())
            r.RefusalCode = QStringLiteral("REJECTED");
        r.AmountText = AmountRefusalText(row).value_or(QString());
    }
    r.SlAmount = TextOnly(row, u"slAmount");
    r.TpAmount = TextOnly(row, u"tpAmount");
    return r;
}

BulkModifyResult BulkModifyResult::FromJson(const io::JsonElement& answer, RowRefusalCode codeOf) {
    BulkModifyResult result;
    if (const io::JsonElement rows = answer.Get(u"results"); rows.IsArray())
        for (const io::JsonElement& item : rows.Items())
            result.Rows.append(BulkModifyRow::FromJson(item, codeOf));
    // The rows are read first because their number is the fallback for the requested count.
    result.Requested = fields::Whole(answer, u"requested", int(result.Rows.size()));
    result.Modified = fields::Whole(answer, u"modified", 0);
    result.Failed = fields::Whole(answer, u"failed", 0);
    return result;
}

}  // namespace ondel::api
