#pragma once

#include "shared/backoffice/records/BoFields.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// The text reader of the hedging and liquidity records: amounts, volumes, prices, tickets and account
// numbers exactly as the server wrote them, whether it sent a string or a number.
class HedgeJson {
public:
    // A string as sent, a number's literal text, else the fallback (also for a row that is no object).
    static QString Text(const io::JsonElement& row, QStringView key, const QString& fallback) {
        return bo::Raw(row.Get(key), fallback);
    }
};

// The net exposure of one symbol; lots as text.
struct HedgeExposure {
    QString Symbol;
    QString ClientNetLots = QStringLiteral("0");
    QString HedgedNetLots = QStringLiteral("0");
    QString UnhedgedLots = QStringLiteral("0");

    BO_RECORD(HedgeExposure)
    static HedgeExposure FromJson(const io::JsonElement& row);
};

// One hedge order in the hedge log.
struct HedgeRow {
    QString Id;
    QString CreatedAt;
    QString AccountNumber;
    QString PositionTicket;
    QString Symbol;
    QString Side;
    QString Kind = QStringLiteral("OPEN");  // "OPEN", "CLOSE" or "VOID"
    QString Reason;
    QString Volume;
    QString ClientPrice;
    QString Outcome;
    QString FilledVolume;
    QString LpPrice;
    QString Slippage;
    QList<QString> Providers;

    BO_RECORD(HedgeRow)
    static HedgeRow FromJson(const io::JsonElement& row);
};

// The hedge route of one group.
struct HedgeRoute {
    QString GroupId;
    QString Name;
    QString Category;
    QString Route;
    std::optional<bool> AutoHedge;

    // "Liquidity provider" or "Hedge account", with " · auto" when hedged automatically; "" for other routes.
    QString Text() const;

    BO_RECORD(HedgeRoute)
    static HedgeRoute FromJson(const io::JsonElement& row);
};

// One hedge-book answer. Never refuses: anything but an object gives an empty book.
struct HedgeBook {
    bool Unhedged = false;
    int Waiting = 0;
    int NeedsAttention = 0;
    QList<HedgeExposure> Exposure;
    QList<HedgeRow> Hedges;
    QList<HedgeRoute> Routes;

    BO_RECORD(HedgeBook)
    static HedgeBook FromJson(const io::JsonElement& answer);
};

// The A-book and B-book volume of one symbol.
struct BookExposureRow {
    QString Symbol;
    double ABookVolume = 0;
    double BBookVolume = 0;

    BO_RECORD(BookExposureRow)
    static BookExposureRow FromJson(const io::JsonElement& row);
};

}  // namespace ondel::backoffice
