#pragma once

#include "shared/backoffice/records/BoFields.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::backoffice {

// One execution (deal) of a position in the staff deals view.
struct ManageExecution {
    QString Id;
    qint64 Ticket = 0;
    QString PositionId;
    qint64 PositionTicket = 0;
    QString AccountNumber;
    QString AccountFullName;
    QString Currency;  // as sent; no default
    QString Symbol;
    int Digits = 5;
    QString Side;
    QString Entry;
    QString Reason;
    QString Source;
    double Volume = 0;
    QString Price;  // decimal text as sent
    double Profit = 0;
    double Commission = 0;
    double Swap = 0;
    QString Executed;
    qint64 ByPositionTicket = 0;
    bool Voided = false;
    std::optional<QMap<QString, QString>> Execution;

    QString TicketText() const { return bo::TicketText(Ticket); }
    QString PositionTicketText() const { return bo::TicketText(PositionTicket); }
    QString ByPositionTicketText() const { return bo::TicketText(ByPositionTicket); }

    BO_RECORD(ManageExecution)

    // The plain fields; never refuses.
    static ManageExecution FromJsonCore(const io::JsonElement& row);
    // With the "execution" map; never refuses.
    static ManageExecution FromJson(const io::JsonElement& row);
};

// One entry of the dealing desk's live activity feed.
struct DealerFeedRow {
    QString Id;
    QString At;
    QString AccountNumber;
    QString AccountFullName;
    bool IsDealingGroup = false;
    QString Action;
    QString Symbol;
    QString Side;
    QString Volume;  // decimal text as sent
    QString Values;  // the detail object in one line
    std::optional<double> RealizedPnl;
    std::optional<QMap<QString, QString>> Fields;

    BO_RECORD(DealerFeedRow)

    // Everything but Fields. Refuses anything but an object.
    static ReadResult<DealerFeedRow> FromJsonCore(const io::JsonElement& row);
    static ReadResult<DealerFeedRow> FromJson(const io::JsonElement& row);
    // "realizedPnl" of the row's "values" object, from a number or a numeric text. Refuses anything but an object.
    static ReadResult<std::optional<double>> RealizedFrom(const io::JsonElement& row);
    // One item per non-null member: the name in words, a blank, the value (a string's text, else its JSON).
    static QStringList ValuesOf(const io::JsonElement& object);
    // "realizedPnl" -> "realized pnl": each capital becomes a blank and its lower case.
    static QString Words(const QString& name);
};

}  // namespace ondel::backoffice
