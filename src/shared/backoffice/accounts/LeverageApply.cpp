#include "shared/backoffice/accounts/LeverageApply.h"

#include "shared/backoffice/records/BoFields.h"

#include <algorithm>

namespace ondel::backoffice {

using io::JsonElement;

std::optional<double> LeverageApplyRow::Num(const JsonElement& row, QStringView name) {
    if (!row.IsObject())
        return std::nullopt;
    return bo::NumOrText(row.Get(name));
}

LeverageApplyRow LeverageApplyRow::FromJson(const JsonElement& row) {
    LeverageApplyRow r;
    if (!row.IsObject())
        return r;
    r.AccountId = bo::Str(row.Get(u"accountId"));
    r.AccountNumber = bo::Str(row.Get(u"accountNumber"));
    r.FullName = bo::Str(row.Get(u"fullName"));
    r.Leverage = bo::Int(row.Get(u"leverage"));
    r.NewLeverage = bo::Int(row.Get(u"newLeverage"));
    r.MarginLevel = Num(row, u"marginLevel");
    r.MarginLevelAfter = Num(row, u"marginLevelAfter");
    r.MarginCallLevel = bo::Num(row.Get(u"marginCallLevel"));
    r.StopOutLevel = bo::Num(row.Get(u"stopOutLevel"));
    r.BelowMarginCall = bo::Flag(row.Get(u"belowMarginCall"));
    r.BelowStopOut = bo::Flag(row.Get(u"belowStopOut"));
    return r;
}

int LeverageApplyPreview::BelowStopOutCount() const {
    return int(std::count_if(Rows.cbegin(), Rows.cend(), [](const LeverageApplyRow& r) { return r.BelowStopOut; }));
}

LeverageApplyPreview LeverageApplyPreview::FromJson(const JsonElement& answer) {
    LeverageApplyPreview p;
    if (!answer.IsObject())
        return p;
    p.GroupId = bo::Str(answer.Get(u"groupId"));
    p.GroupName = bo::Str(answer.Get(u"groupName"));
    p.GroupLeverage = bo::Int(answer.Get(u"groupLeverage"));
    p.Rows = bo::ItemsOf<LeverageApplyRow>(answer.Get(u"rows"), &LeverageApplyRow::FromJson);
    return p;
}

QList<QString> LeverageApplyResult::Strings(const JsonElement& answer, QStringView name) {
    QList<QString> out;
    if (!answer.IsObject())
        return out;
    for (const JsonElement& item : answer.Get(name).Items())
        if (item.IsString())
            out.append(item.String());
    return out;
}

LeverageApplyResult LeverageApplyResult::FromJson(const JsonElement& answer) {
    LeverageApplyResult r;
    if (!answer.IsObject())
        return r;
    r.GroupLeverage = bo::Int(answer.Get(u"groupLeverage"));
    r.Applied = Strings(answer, u"applied");
    r.SkippedBelowStopOut = Strings(answer, u"skippedBelowStopOut");
    r.ChangedMeanwhile = Strings(answer, u"changedMeanwhile");
    return r;
}

}  // namespace ondel::backoffice
