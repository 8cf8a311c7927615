/*
 * Reads the server's answer to a recorded entry and tells a booked one from one still waiting.
 * Warnings are kept as sent and put into words only when WarningWords is called.
 */
#include "shared/backoffice/money/StaffFundsResult.h"

#include "shared/api/records/JsonExt.h"
#include "shared/api/records/RecordFields.h"
#include "shared/backoffice/money/StaffFundsError.h"

namespace ondel::backoffice {

namespace f = api::fields;

QStringList StaffFundsResult::WarningWords() const {
    QStringList out;
    for (const QString& w : Warnings)
        out.append(StaffFundsError::WarningWords(w));
    return out;
}

StaffFundsResult StaffFundsResult::FromJson(const io::JsonElement& answer, int httpStatus) {
    StaffFundsResult r;
    // Without a JSON object the HTTP status alone decides: 202 means waiting, anything else counts
    // as completed.
    if (!answer.IsObject()) {
        r.Pending = httpStatus == 202;
        r.Status = r.Pending ? QStringLiteral("PENDING") : QStringLiteral("COMPLETED");
        return r;
    }
    for (const io::JsonElement& w : answer.Get(u"warnings").Items()) {
        QString text;
        if (w.IsString()) {
            text = w.String();
        } else if (w.IsObject()) {
            text = f::Text(w, u"code");
            if (text.isEmpty())
                text = f::Text(w, u"message");
        }
        if (!text.isEmpty())
            r.Warnings.append(text);
    }
    r.Status = f::Text(answer, u"status");
    // A status text outranks the HTTP status: "COMPLETED" with 202 is not pending. Only when the
    // text is empty do 202 or the "pending" flag count, and Status then stays empty.
    if (r.Status == u"PENDING")
        r.Pending = true;
    else if (r.Status.isEmpty())
        r.Pending = httpStatus == 202 || api::JsonExt::GetBoolOr(answer, u"pending", false);
    r.TransactionId = f::Text(answer, u"transactionId");
    r.BalanceAfter = f::Text(answer, u"balanceAfter");
    r.Step = f::Text(answer, u"step");
    return r;
}

}  // namespace ondel::backoffice
