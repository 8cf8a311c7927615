#include "shared/backoffice/client/BrokerAnswers.h"

#include "shared/backoffice/records/BoFields.h"

namespace ondel::backoffice {

using io::JsonElement;

BrokerAnswers::Result<GroupMovePreview::Figures> BrokerAnswers::MovePreview(const Result<Json>& r) {
    using Figures = GroupMovePreview::Figures;
    if (r.Ok())
        return Result<Figures>::Success(GroupMovePreview::FromJson(r.Value()), r.Status());
    const QString body = r.ErrorBody();
    if (r.Status() == 409 && body.contains(GroupMovePreview::BelowStopOutCode)) {
        const io::JsonDocument doc = io::JsonDocument::Parse(body);
        if (doc.IsValid()) {
            const JsonElement root = doc.Root();
            Figures f;
            f.BelowStopOut = true;
            f.Reason = root.Get(u"reason").IsString() ? root.Get(u"reason").String()
                       : root.Get(u"error").IsString() ? root.Get(u"error").String()
                                                        : r.Error();
            return Result<Figures>::Success(f, 409);
        }
    }
    return Result<Figures>::Fail(r.Error(), r.Status(), body).WithDelivery(r.DeliveryState());
}

}  // namespace ondel::backoffice
