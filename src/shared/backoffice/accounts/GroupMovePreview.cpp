#include "shared/backoffice/accounts/GroupMovePreview.h"

#include "shared/backoffice/records/BoFields.h"

namespace ondel::backoffice {

GroupMovePreview::Figures GroupMovePreview::FromJson(const io::JsonElement& answer) {
    Figures f;
    if (!answer.IsObject())
        return f;
    f.NewLeverage = bo::WholeInt32(answer.Get(u"newLeverage"));
    f.NewMarginUsed = bo::Str(answer.Get(u"newMarginUsed"));
    f.NewMarginLevel = bo::Str(answer.Get(u"newMarginLevel"));
    f.BelowStopOut = bo::Flag(answer.Get(u"belowStopOut"));
    if (!f.BelowStopOut)
        f.BelowStopOut = answer.Get(u"code").IsString() && answer.Get(u"code").String() == BelowStopOutCode;
    f.Reason = bo::Str(answer.Get(u"reason"));
    return f;
}

}  // namespace ondel::backoffice
