#pragma once

#include "shared/api/records/ExecutionFields.h"
#include "shared/io/Json.h"

#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <optional>

namespace ondel::api {

enum class CloseReason { Manual = 0, TakeProfit = 1, StopLoss = 2, StopOut = 3 };

class CloseReasons {
public:
    // Why a trade closed, judged from its close price against its levels (stop-loss first).
    static CloseReason Derive(bool isBuy, std::optional<double> closePrice, std::optional<double> slPrice,
                              std::optional<double> tpPrice);
};

// One close of a history row.
struct HistoryClose {
    QString At;
    double Volume = 0;
    std::optional<double> Price;
    double Pnl = 0;
    qint64 ClosedByTicket = 0;
    bool Final = false;

    bool operator==(const HistoryClose&) const = default;

    // The "closes" array of a history row; items that are not objects are skipped.
    static QVarLengthArray<HistoryClose, 2> ListFromJson(const io::JsonElement& row);
};

// A row's closes: most rows have one or two, held in the row itself so that reading them allocates nothing.
using HistoryCloses = QVarLengthArray<HistoryClose, 2>;

// One trade of the history: closed, voided, or still open and partly closed. The members that own memory come
// first, side by side, so that releasing a long list reads the first lines of each row rather than all of them.
struct HistoryRow {
    QString Id;
    QString Symbol;
    QString ClosedAt;
    QString OpenedAt;
    QString Status;
    QString LastCloseAt;
    QString Source;
    HistoryCloses Closes;
    std::optional<ExecutionMap> CloseExecution;
    std::optional<ExecutionMap> OpenExecution;
    std::optional<QString> SlAmount;
    std::optional<QString> TpAmount;
    QString EventReason;                 // set when the row comes from a trading event
    std::optional<HistoryClose> Deal;    // set on the per-close copies the history views make
    bool IsBuy = false;
    bool ClosedByAdmin = false;
    int Digits = 5;
    double Volume = 0;
    double OpenPrice = 0;
    double Swap = 0;
    double Commission = 0;
    qint64 Ticket = 0;
    std::optional<double> ClosePrice;
    std::optional<double> RealizedPnl;
    std::optional<double> ClosedVolume;
    std::optional<double> SlPrice;
    std::optional<double> TpPrice;
    std::optional<double> RemainingVolume;
    std::optional<double> ClosedPnl;
    std::optional<double> AvgClosePrice;

    QString SourceText() const;
    QString TicketLabel() const;
    bool IsOpen() const { return Status.compare(u"open", Qt::CaseInsensitive) == 0; }
    bool IsVoided() const { return Status.compare(u"voided", Qt::CaseInsensitive) == 0; }
    const QString& LastAt() const { return LastCloseAt.isEmpty() ? ClosedAt : LastCloseAt; }
    CloseReason Reason() const;

    bool operator==(const HistoryRow&) const = default;

    // Whether a row of the history answer is a trade (and not a close order or another kind of row).
    static bool IsPositionRow(const io::JsonElement& row);
    static HistoryRow FromJson(const io::JsonElement& row);
    // FromJson for a position's row (IsPositionRow) in one walk over the row, into a fresh row in place (a list's
    // new last item); false for any other row.
    static bool ReadPositionRow(const io::JsonElement& row, HistoryRow& into);
};

}  // namespace ondel::api
