#pragma once
#include "shared/trading/quotes/FxRateBook.h"
#include "shared/backoffice/records/ManagePosition.h"

#include <QHash>
#include <QList>
#include <functional>
#include <optional>
#include <utility>

namespace ondel::backoffice {

// Repricing of back-office position rows when new quotes and conversion rates arrive.
class ManageFx {
public:
    using Quote = std::optional<std::pair<double, double>>;  // (bid, ask)

    static std::optional<double> RateFor(const ManagePosition& position, const trading::FxRateBook& book, qint64 nowMs);
    // The same row when nothing changed (Changed false), else the repriced copy.
    struct Repriced {
        ManagePosition Row;
        bool Changed = false;
    };
    static Repriced Reprice(const ManagePosition& position, const Quote& quote, const trading::FxRateBook& book, qint64 nowMs);
    static int RepriceAll(QList<ManagePosition>& rows, const std::function<Quote(const QString&)>& quoteFor,
                          const trading::FxRateBook& book, qint64 nowMs);
};

// A back-office position's price, profit and rate at the moment of a snapshot.
struct PositionSnap {
    double Price = 0;
    double Pnl = 0;
    double Rate = 0;

    bool operator==(const PositionSnap&) const = default;
};

// Account margin rows moved along with their positions' prices since a snapshot.
class MarginReprice {
public:
    static QHash<QString, PositionSnap> Snapshot(const QList<ManagePosition>& positions);
    static QList<MarginRow> Reprice(const QList<MarginRow>& rows, const QList<ManagePosition>& positions,
                                    const QHash<QString, PositionSnap>& snapshot, bool& countsDiffer);
};

}  // namespace ondel::backoffice
