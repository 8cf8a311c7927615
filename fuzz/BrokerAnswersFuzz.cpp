/*
 * Runs one parsed JSON element, and the raw bytes it came from, through the readers of broker-side
 * answers and then through the wording and request bodies built from what they return. Results are
 * cast to void, so trouble shows only as a crash, a hang or a sanitizer report. The leverage
 * preview is read first because its group name and leverage are arguments to later calls.
 */
#include "BrokerAnswersFuzz.h"

#include "shared/backoffice/accounts/GroupMovePreview.h"
#include "shared/backoffice/accounts/LeverageApply.h"
#include "shared/backoffice/accounts/LeverageCap.h"
#include "shared/backoffice/client/BrokerAnswers.h"
#include "shared/backoffice/hedging/BridgeStatus.h"
#include "shared/backoffice/hedging/CloseLegsAnswer.h"
#include "shared/backoffice/hedging/CoverageAccountState.h"
#include "shared/backoffice/hedging/HedgeBookText.h"
#include "shared/backoffice/hedging/HedgeSymbolsAnswer.h"
#include "shared/backoffice/symbols/ImportPreview.h"

#include <QTimeZone>

namespace ondel::fuzz {

using namespace backoffice;
using R = api::ApiResult<io::JsonElement>;

void ReadBrokerAnswers(const io::JsonElement& root, const QByteArray& text) {
    // The leverage-apply and group-move answers with their wording, and the typed leverage reader over the text.
    const LeverageApplyPreview leverage = LeverageApplyPreview::FromJson(root);
    (void)leverage.WillChange(false);
    (void)leverage.Detail(10);
    (void)leverage.Detail(-1);
    (void)LeverageApplyResult::FromJson(root).Message(leverage.GroupName);
    const GroupMovePreview::Figures move = GroupMovePreview::FromJson(root);
    (void)GroupMovePreview::Rows(move, leverage.GroupLeverage);
    (void)GroupMovePreview::Refusal(move);
    // The cut counts bytes, not characters: a three-byte UTF-8 character starting at byte 62 keeps
    // two of its bytes, and fromUtf8 turns the broken tail into replacement characters. The
    // leverage readers therefore also meet text that is not clean input.
    const QString typed = QString::fromUtf8(text.left(64));
    (void)LeverageCap::Check(typed, 400, leverage.GroupLeverage);
    (void)LeverageCap::MaxBody(typed);
    (void)BrokerAnswers::MovePreview(R::Success(root, 200));
    (void)BrokerAnswers::MovePreview(R::Fail(QStringLiteral("x"), 409, QString::fromUtf8(text)));
    // The session-array readers, the presets and the import preview.
    const QList<TradingSession> sessions = BrokerAnswers::SessionRows(root);
    (void)BrokerAnswers::SessionsBody(sessions);
    (void)BrokerAnswers::WeekBody(BrokerAnswers::WeekRows(root));
    (void)BrokerAnswers::Presets(root);
    (void)BrokerAnswers::Radar(root).Rows.size();
    (void)CoverageAccountState::FromJson(root).SwitchBlockedReason(QStringLiteral("A"));
    (void)CoverageAccountState::ExplainError(409, QString(), QString::fromUtf8(text));
    // The answers and the lines worded from them.
    (void)HedgeBookText::HedgeLine(HedgeSymbolsAnswer::FromJson(root));
    (void)HedgeBookText::CloseLine(CloseLegsAnswer::FromJson(root));
    // The status is worded against a fixed UTC instant instead of the current time, so a saved
    // input gives the same result on every replay.
    const BridgeStatus bridge = BridgeStatus::FromJson(root);
    (void)BridgeBadgeText::Detail(bridge, QDateTime::fromMSecsSinceEpoch(1'772'000'000'000, QTimeZone::utc()));
    // FromJson may return no console; the texts run only inside this branch, where dereferencing
    // it is valid.
    if (const auto console = BridgeConsole::FromJson(root)) {
        (void)BridgeConsoleText::Held(*console);
        for (const BridgeLane& lane : console->Lanes)
            (void)BridgeConsoleText::LaneState(lane.State);
    }
    // The killedAt lookup, by an id the input itself holds and by one it does not.
    (void)BrokerAnswers::KilledAt(root, root.IsArray() ? root.At(0).Get(u"id").String() : QStringLiteral("b"));
    (void)BrokerAnswers::KilledAt(root, QString());
    const ImportPreview preview = ImportPreview::FromJson(root);
    (void)preview.Summary();
    for (const ImportRowView& row : preview.Rows)
        (void)row.Reason();
    // A symbol that can be read is turned straight back into a save body, so the writer meets
    // whatever field values the reader let through.
    if (const auto symbol = BrokerSymbol::FromJson(root))
        (void)BrokerAnswers::SymbolSaveBody(*symbol);
}

}  // namespace ondel::fuzz
