#pragma once

#include "app/services/OrderSend.h"
#include "app/services/ServiceConcern.h"
#include "shared/api/ApiResult.h"
#include "shared/api/records/PositionInfo.h"
#include "shared/io/Json.h"
#include "shared/trading/journal/TradeActionLedger.h"
#include "shared/trading/smartrules/SmartRules.h"

#include <QCoroTask>
#include <QString>

#include <QStringList>

#include <memory>
#include <optional>
#include <stop_token>

namespace ondel::app {

// Closing one position: the request bounded by the trade call, the answer applied once, and the look-up of
// a close that got no answer.
class PositionCloses : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;

    // A position closed elsewhere meanwhile (another terminal, a stop, the dealer), as the modify card tells it.
    static inline const QString NoLongerOpenText = QStringLiteral("position is no longer open");
    // A close refused because the server holds no such open position; also a bulk close's row.
    static bool ClosedElsewhere(const api::ApiResult<io::JsonElement>& result);
    static bool ClosedElsewhere(const io::JsonElement& row);

    QCoro::Task<TradeOutcome> ClosePositionByIdAsync(QString id, std::optional<double> volume, std::stop_token ct = {});
    QCoro::Task<TradeOutcome> ClosePositionByIdCoreAsync(QString id, std::optional<double> volume, std::stop_token ct);
    static bool IsQueued(const io::JsonElement& answer);
    // Close-by goes straight to the server client, once; reverse closes through ClosePositionByIdAsync and
    // opens the opposite side through the order placement.
    QCoro::Task<TradeOutcome> CloseByAsync(QString id, QString againstId, std::stop_token ct = {});
    QCoro::Task<TradeOutcome> ReversePositionAsync(QString id, std::stop_token ct = {});

    // Closes a list of positions, at most CloseParallelism requests at once, each sent once.
    static constexpr int CloseParallelism = 8;
    struct CloseLeg {
        QString Id;
        std::optional<double> Lots;   // none: the whole position
    };
    struct CloseCounts {
        int Closed = 0, Failed = 0, Skipped = 0;
    };
    QCoro::Task<CloseCounts> CloseManyAsync(QList<CloseLeg> legs, QString what, std::stop_token ct = {},
                                            std::optional<QString> source = std::nullopt, QStringList* reasons = nullptr);
    QCoro::Task<TradeOutcome> CloseIdsAsync(QStringList ids, std::stop_token ct = {});
    // The same share of each position (0.25 closes a quarter), rounded to its symbol's lot terms.
    QCoro::Task<TradeOutcome> PartialCloseAsync(QStringList ids, double fraction, std::stop_token ct = {});
    // A planned partial close of a total (legs in full or reduced), sent as the trade assistant's.
    QCoro::Task<TradeOutcome> ExecutePartialPlanAsync(QList<trading::SmartRules::PartialLeg> plan, double percentage,
                                                      std::stop_token ct = {});
    // "<label>: n closed · m failed" and, below it, the reasons counted.
    static QString CountsLine(const QString& label, const CloseCounts& counts, const QStringList& reasons);
    static QString ShortPosition(const api::PositionInfo& p);
    QString DescribeClose(const QString& id);
    QString DescribePosition(const QString& id);

    // Closes every position that passes the filter ("all", "profitable", "losing"), side scope ("ALL", "BUY",
    // "SELL") and symbol: with one bulk request where the server can apply the filter, else one by one.
    QCoro::Task<TradeOutcome> CloseFilteredAsync(QString filter, std::stop_token ct = {}, QString scope = QStringLiteral("ALL"),
                                                 std::optional<QString> symbol = std::nullopt,
                                                 std::optional<QString> source = std::nullopt);
    static std::optional<QString> ServerBulkScope(const QString& filter, const QString& scope, const std::optional<QString>& symbol);
    static constexpr int MaxBulkIds = 1000;
    // Positions a bulk request closed, so that their close events are known as this terminal's own.
    void NoteBulkClosed(const QSet<QString>& ids);
    bool TakeBulkClosed(const QString& id);
    QString CloseRef(const QString& positionId) const;

    // A partial close the server's history does not show yet: the closes since `at` (two minutes ago when
    // empty) are read again.
    void NotePartialClose(const QString& at);
    // Closes about `percentage` of each symbol's lots held by these positions on the symbol's lot grid;
    // ids no longer held are left out.
    std::pair<QList<trading::SmartRules::PartialLeg>, QList<trading::SmartRules::PartialSymbolPlan>>
    PlanPartialClose(const QStringList& ids, double percentage);
    // The symbol's minimum lot and lot step for partial closes; 0.01 each for a symbol not listed.
    trading::SmartRules::LotTerms PartialLotTerms() const;

    // After going live, the positions just read settle the closes held from before; true when one was settled.
    bool SettleHeldClosesAfterRead();

private:
    struct ManyRun;
    QCoro::Task<void> CloseLegAsync(std::shared_ptr<ManyRun> run, api::PositionInfo p, QString priceText, QString volumeText,
                                    double price, trading::OwnTradeActionPtr action);
    QCoro::Task<TradeOutcome> FinishCloseAsync(trading::OwnTradeActionPtr action, api::PositionInfo p, QString volumeText,
                                               double price, api::ApiResult<io::JsonElement> r, std::stop_token ct);
    bool ApplyCloseResponse(const trading::OwnTradeActionPtr& action, const api::PositionInfo& p, const QString& volumeText,
                            double price, const api::ApiResult<io::JsonElement>& r, QString& closePriceText);
    // holdsFile: the held-trades file of the account the close was sent under.
    QCoro::Task<TradeOutcome> ResolveNoAnswerCloseAsync(trading::OwnTradeActionPtr action, api::PositionInfo p,
                                                        QString volumeText, double closeLots, QString holdsFile);
    // What the positions just read show of a close whose answer said nothing.
    enum class CloseSeen { Queued, GoneUnderPart, Closed, Unchanged };
    CloseSeen SeenAfterRead(const api::PositionInfo& p, const QString& volumeText, double closeLots);
    // A done answer is this close's only when it leaves open what this close leaves: an earlier close of the same
    // position handed back again (a proxy's copy, a cut answer sent once more) leaves more.
    static bool LeavesWhatThisCloseLeaves(const api::PositionInfo& p, double closeLots, const api::ApiResult<io::JsonElement>& r);
    // A close of a position whose earlier close is still unknown reads the positions first and sends nothing.
    QCoro::Task<std::optional<TradeOutcome>> SettleEarlierCloseAsync(QString id);
    // A close-by or bulk close whose answer said nothing: the book read tells what closed; never sent again.
    QCoro::Task<TradeOutcome> ResolveNoAnswerCloseByAsync(api::PositionInfo a, api::PositionInfo b, QString what);
    QCoro::Task<TradeOutcome> ResolveNoAnswerBulkAsync(QString label, QString what, QStringList ids, QString scope);
    const api::PositionInfo* Find(const QString& id);

    // An answer that comes after the window closed finds this gone and leaves the window's memory alone.
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace ondel::app
