#pragma once

#include "shared/api/records/CalendarEvent.h"
#include "shared/api/records/CandleRow.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::client {

// One market-watch row as last shown.
struct CachedQuote {
    QString Symbol;
    QString SymbolId;
    QString Category;
    int Digits = 5;
    double Bid = 0;
    double Ask = 0;
    std::optional<double> ChangePct;
    double High = 0;
    double Low = 0;
    double RawBid = 0;
    double RawAsk = 0;
    bool operator==(const CachedQuote&) const = default;
};

// The candles of one chart, oldest first.
struct CachedChart {
    QString Symbol;
    QString Tf;
    int Digits = 5;
    QList<api::CandleRow> Rows;
    bool operator==(const CachedChart&) const = default;
};

// What the terminal last showed while signed in to one host.
struct ShellSnapshot {
    QString Host;
    QDateTime SavedAt;
    QList<CachedQuote> Watch;
    QStringList Collapsed;
    QString ChartSymbol;
    QString ChartTf;
    QList<CachedChart> Charts;
    QList<api::CalendarEvent> Calendar;
    bool operator==(const ShellSnapshot&) const = default;

    std::optional<CachedChart> ChartFor(const QString& symbol, const QString& tf) const;
};

// One small JSON file per trading-server host with its last known market state, so a signed-out window
// never opens empty.
class ShellCache {
public:
    static constexpr int Version = 1;
    static constexpr qint64 MaxBytes = 10485760;
    static constexpr int CandlesPerChart = 500;
    static constexpr qint64 MaxReadBytes = 20971520;

    static QString PathFor(const QString& folder, const QString& host);
    static bool Save(const QString& folder, const ShellSnapshot& snapshot, qint64 maxBytes = MaxBytes);
    static std::optional<ShellSnapshot> TryLoad(const QString& folder, const QString& host);
    static QString Safe(const QString& host);

    static std::optional<QByteArray> Serialize(const ShellSnapshot& snapshot, qint64 maxBytes);
    static QByteArray Write(const ShellSnapshot& snapshot);
    static std::optional<ShellSnapshot> Parse(const QByteArray& text, const QString& host);
    // A UTC time with seven fraction digits and "+00:00".
    static QString RoundTrip(const QDateTime& time);
};

}  // namespace ondel::client
