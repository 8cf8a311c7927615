#pragma once

#include "shared/api/records/ExecutionFields.h"
#include "shared/backoffice/records/ManageDeal.h"
#include "shared/backoffice/records/ManageExecution.h"
#include "shared/backoffice/records/ManagePosition.h"
#include "shared/trading/numbers/CurrencyTotals.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::backoffice {

// The execution fields of one fill, by name; a field counts only when its text is not empty.
using ExecFields = QMap<QString, QString>;

// The execution card of one fill and the matching of fills to positions and feed rows.
class ExecutionCard {
public:
    struct Row {
        QString Label;
        QString Value;
        QString Tone;
        bool operator==(const Row&) const = default;
    };
    struct Section {
        QString Title;
        QList<Row> Rows;
        bool operator==(const Section&) const = default;
    };
    struct Card {
        QString Platform;
        QList<Section> Sections;
        bool IsEmpty() const { return Platform.isEmpty() && Sections.isEmpty(); }
        QList<Row> AllRows() const;
        bool operator==(const Card&) const = default;
    };
    struct WindowRange {
        bool Found = false;
        std::optional<QString> From;
        std::optional<QString> To;
        bool operator==(const WindowRange&) const = default;
    };

    static inline const QString PricingTitle = QStringLiteral("PRICING");
    static inline const QString TimingTitle = QStringLiteral("TIMING & ROUTING");
    static inline const QString NothingStored = QStringLiteral("No execution record stored for this entry");

    // digits below 0: taken from the price texts.
    static Card Of(const std::optional<ExecFields>& fields, bool isBuy, int digits);
    static QList<Row> PriceRows(const ExecFields& fields, bool isBuy, int digits, const QString& prefix);
    static QList<Row> TimeRows(const ExecFields& fields, const QString& prefix);
    static QList<Row> RouteRows(const ExecFields& fields);
    // (text, tone): points the client gained over the requested price, "+" better, "−" worse.
    static std::pair<QString, QString> Slippage(const QString& requested, const QString& filled, bool isBuy, int digits);
    static QString Book(const std::optional<QString>& routing);
    static QString HandledBy(const ExecFields& fields);
    static QString PlatformBadge(const std::optional<QString>& platform);
    static QString CleanValues(const QString& text);
    static QString Words(const QString& code);
    static WindowRange Window(const QString& time, int minutes);
    // The position's first opening fill with execution fields, by execution time.
    static std::optional<ManageExecution> OpeningDealOf(const QList<ManageExecution>& executions, const QString& positionId);
    static std::optional<ManageExecution> DealOfFeed(const QList<ManageExecution>& executions, const DealerFeedRow& feed);
    static std::optional<QString> Field(const ExecFields& fields, const QString& name);
    static int Dec(const QString& number);

    // The fields of a deal's execution block; none when it is absent.
    static std::optional<ExecFields> FieldsOf(const std::optional<api::ExecutionMap>& map);
    // A time text as a UTC instant; a text without a zone counts as UTC.
    static std::optional<QDateTime> Time(const QString& text);
};

// The detail card of an open position or a closed deal.
class TradeDetailCard {
public:
    struct Detail {
        QString Ticket;
        QString Platform;
        QString Side;
        QString Rest;
        QList<ExecutionCard::Section> Sections;
        bool operator==(const Detail&) const = default;
    };

    static inline const QString LifecycleTitle = QStringLiteral("LIFECYCLE");
    static inline const QString SourceTitle = QStringLiteral("SOURCE & ROUTING");

    static Detail ForOpen(const ManagePosition& position, const std::optional<ExecFields>& fields);
    static Detail ForClosed(const ManageDeal& deal);
    static QList<ExecutionCard::Section> Build(const std::optional<ExecFields>& open, const std::optional<ExecFields>& close,
                                               bool isBuy, int digits, const QList<ExecutionCard::Row>& lifecycle);
    static void Source(QList<ExecutionCard::Row>& rows, const std::optional<ExecFields>& open,
                       const std::optional<ExecFields>& close, bool twoLegs);
    static QString When(const QString& time);
    static QString Signed(double amount, const QString& currency);
    static QString Words(const QString& code) { return ExecutionCard::Words(code); }
    static std::optional<QString> G(const std::optional<ExecFields>& fields, const QString& name);
};

// The executions (DEALS) view of the trades screen.
class DealExecutions {
public:
    static inline const QString ViewPositions = QStringLiteral("POSITIONS");
    static inline const QString ViewDeals = QStringLiteral("DEALS");
    static inline const QStringList Views{ViewPositions, ViewDeals};
    static inline const QStringList Chips{QStringLiteral("ALL"), QStringLiteral("IN"), QStringLiteral("OUT"), QStringLiteral("VOIDED")};
    static inline const QString NoDeals = QStringLiteral("No deals");
    static inline const QString NoMatch = QStringLiteral("No deals match these filters");
    static inline const QString NoneInRange = QStringLiteral("No deals in this range");
    static inline const QString NotOnServer = QStringLiteral("The server does not offer the Deals view yet");

    static QList<ManageExecution> Filter(const QList<ManageExecution>& executions, const std::optional<QString>& chip,
                                         const QString& today);
    static bool Matches(const ManageExecution& execution, const QString& query);
    static trading::CurrencyTotals Net(const QList<ManageExecution>& executions);
    static QString Stat(int shown, int loaded, bool truncated, std::optional<int> total, std::optional<int> limit,
                        const QString& from, const QString& to, const QString& net);
    static QString Empty(bool rowsLoaded, bool filtersActive, bool rangeChosen);
    static bool IsExecutionList(const QList<ManageExecution>& executions);
    static std::optional<QString> Direction(const std::optional<QString>& entry);
    static QString Reason(const QString& code);
    static double BrokerCommission(const ManageExecution& execution);
    static double BrokerSwap(const ManageExecution& execution);
};

}  // namespace ondel::backoffice
