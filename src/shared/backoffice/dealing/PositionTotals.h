#pragma once

#include "shared/backoffice/dealing/DeskAnswers.h"
#include "shared/backoffice/records/ManagePosition.h"
#include "shared/core/ExactDecimal.h"
#include "shared/trading/numbers/CurrencyTotals.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::backoffice {

// The totals of the client positions shown on the live exposure screen.
struct PositionTotals {
    int Count = 0;
    double BuyLots = 0;
    double SellLots = 0;
    double NetLots = 0;
    std::optional<double> AvgOpen;   // volume-weighted, only when every row has one symbol
    int AvgDigits = 2;
    trading::CurrencyTotals Pnl = NoPnl();
    double Swap = 0;

    QString AvgText() const;
    bool operator==(const PositionTotals& o) const;

    static PositionTotals Of(const QList<ManagePosition>& clientRows);
    static trading::CurrencyTotals NoPnl();
    static QString Lots(double v);
    static QString SignedLots(double v);
    static QString Shown(int shownClient, int totalClient, int shownHedge, int shownInternal);
    static QString LimitChip(double openLots, double limit);
};

// Which shown rows a bulk close sends, and its one-line outcome.
class CloseShownPlan {
public:
    static inline const QString HedgeLegsReason = QStringLiteral("hedge legs");
    static inline const QString HedgeLegsHint = QStringLiteral("close from Dealing \u203A Hedge account");

    struct Plan {
        QList<ManagePosition> Close;
        int HedgeLegsSkipped = 0;
        bool operator==(const Plan&) const = default;
    };

    static Plan Of(const QList<ManagePosition>& rows);
    static QString NothingToClose(int hedgeLegsSkipped);
    static QString ReasonText(const QString& error);
    static QString Summary(int closed, int failedCount, const QStringList& failedReasons, int hedgeLegsSkipped, const QString& serverError);
    // The outcome of an answered bulk close: planned rows the answer does not report closed are not closed.
    static QString Answered(const Plan& plan, const BulkCloseResult& result);
    // A call that failed closed nothing: every planned row is not closed, for the refusal's message.
    static QString FailedCall(const Plan& plan, const QString& refusalMessage);
};

// The check of a typed partial-close volume.
class PartialCloseRule {
public:
    // None when the close may be sent, else the refusal.
    static std::optional<QString> Check(const core::ExactDecimal& requested, const core::ExactDecimal& positionVolume,
                                        const core::ExactDecimal& minLot, const core::ExactDecimal& lotStep);
    // The invariant reading: "1,000.5" reads, "0,5" does not.
    static std::optional<core::ExactDecimal> TryParse(const QString& s);
};

// The ticket-number search of the positions and closed-trades lists.
class TicketSearch {
public:
    static std::optional<QString> Digits(const QString& q);
    // 0 an exact match, 1 a prefix, 2 inside; none otherwise or for a ticket of 0 or less.
    static std::optional<int> Rank(qint64 ticket, const QString& digits);
};

}  // namespace ondel::backoffice
