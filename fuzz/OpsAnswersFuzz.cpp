/*
 * Passes one JSON element to the readers of account, position and dealing-desk answers, reusing it
 * wherever a reader wants several bodies. Some parsed results go on to their messages, tips and
 * cards. Apart from the rate book handed to two position readers, the calls are independent of
 * each other.
 */
#include "OpsAnswersFuzz.h"

#include "shared/backoffice/client/BackOfficeClient.h"
#include "shared/backoffice/client/OpsAnswers.h"
#include "shared/backoffice/dealing/DeskAnswers.h"
#include "shared/backoffice/dealing/DeskToggle.h"
#include "shared/backoffice/dealing/Emergency.h"
#include "shared/backoffice/dealing/ExecutionCard.h"
#include "shared/backoffice/dealing/ManualRecords.h"
#include "shared/backoffice/statements/EquityLine.h"
#include "shared/backoffice/statements/SummaryPeriods.h"
#include "shared/trading/positions/BulkCloseResult.h"

namespace ondel::fuzz {

using namespace backoffice;
using R = api::ApiResult<io::JsonElement>;

void ReadOpsAnswers(const io::JsonElement& root) {
    // One book serves the positions reader and then the first slice, so the slice starts with
    // whatever rates the positions left in it. The second slice gets a null book and an empty
    // account id, which ParseSlice must accept.
    trading::FxRateBook book;
    (void)BackOfficeClient::ParseManagePositions(root, &book);
    (void)BackOfficeClient::ParseSlice(QStringLiteral("A"), root, root, root, &book);
    (void)BackOfficeClient::ParseSlice(QStringLiteral(""), root, root, root, nullptr);
    (void)OpsAnswers::Queue(root);
    (void)OpsAnswers::Desk(root);
    (void)OpsAnswers::Mode(root);
    (void)OpsAnswers::LiveActivity(root);
    (void)OpsAnswers::Timeline(root);
    (void)OpsAnswers::Statements(root);
    (void)OpsAnswers::EquityCurve(root);
    (void)OpsAnswers::OpenPositions(root);
    (void)OpsAnswers::Created(root);
    (void)OpsAnswers::Rights(root, QStringLiteral("FULL"));
    (void)DeskToggle::AutoFillMessage(DeskToggle::ParseFlushed(root));
    // The short message takes a callback that names an account by its id; this one returns the id
    // unchanged.
    const BulkCloseResult closed = BulkCloseResult::Parse(root);
    (void)closed.Message(QStringLiteral("100"), {});
    (void)closed.ShortMessage(QStringLiteral("100"), [](const QString& id) { return id; });
    (void)SlippageCapAnswer::Of(true, 200, root, {});
    (void)SlippageCapAnswer::Of(false, 409, std::nullopt, root.ToJson());
    (void)Step2Text::SignOutAllResult(root);
    (void)Step2Text::Sessions(root);
    (void)Step2Text::Released(root);
    // The parsed periods are kept so that the tip and the tone work on figures from the same
    // answer.
    const SummaryPeriods periods = SummaryPeriods::FromJson(root);
    (void)periods.DayTip();
    (void)SummaryPeriods::Tone(periods.DayRealizedPnl);
    (void)EquityLine::FromJson(root).SinceLabel();
    (void)trading::BulkCloseResult::Parse(root);
    // The same execution fields are read for both sides, since the card is told the direction and
    // does not get it from them.
    for (const bool buy : {true, false}) {
        (void)ExecutionCard::Of(api::ExecutionFields::Of(root, u"execution"), buy, -1);
    }
    (void)TradeDetailCard::ForClosed(ManageDeal::FromJson(root));
    (void)PriceTimeAnswer::FromJson(root);
    (void)ManualPreview::FromJson(root);
    // Both results are successes with an identical body, so any difference in the outcome can come
    // only from the status, 200 or 202.
    for (const R& r : {R::Success(root, 200), R::Success(root, 202)}) {
        (void)OpsAnswers::Deal(r);
        (void)OpsAnswers::Money(r, QStringLiteral("balance"), QStringLiteral("balanceAfter"));
    }
    (void)OpsAnswers::ExpectedConfirmation(R::Fail(QStringLiteral("x"), 400, QString::fromUtf8(root.ToJson())));
}

}  // namespace ondel::fuzz
