#include "BrokerAnswersFuzz.h"

#include "shared/backoffice/accounts/GroupMovePreview.h"
#include "shared/backoffice/accounts/LeverageApply.h"
#include "shared/backoffice/client/BrokerAnswers.h"

namespace ondel::fuzz {

using namespace backoffice;
using R = api::ApiResult<io::JsonElement>;

void ReadBrokerAnswers(const io::JsonElement& root, const QByteArray& text) {
    (void)LeverageApplyPreview::FromJson(root).BelowStopOutCount();
    (void)LeverageApplyResult::FromJson(root);
    (void)GroupMovePreview::FromJson(root);
    (void)BrokerAnswers::MovePreview(R::Success(root, 200));
    (void)BrokerAnswers::MovePreview(R::Fail(QStringLiteral("x"), 409, QString::fromUtf8(text)));
}

}  // namespace ondel::fuzz
