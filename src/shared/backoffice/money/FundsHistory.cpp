#include "shared/backoffice/money/FundsHistory.h"

#include "shared/api/records/JsonExt.h"
#include "shared/backoffice/records/BoFields.h"
#include "shared/backoffice/records/FundsRequest.h"

namespace ondel::backoffice {

FundsHistoryRow FundsHistoryRow::FromJson(const io::JsonElement& e) {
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
    for (const auto& [code, label] : labels)
        if (type == QStringView(code))
            return QString::fromUtf16(label);
    return type;
}

}  // namespace ondel::backoffice
