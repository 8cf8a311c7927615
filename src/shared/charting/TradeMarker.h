#pragma once

#include "shared/api/records/HistoryRow.h"
#include "shared/api/records/PositionInfo.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ondel::charting {

// One closed or partly closed trade the user asked to see on the chart.
struct TradeMarker {
    QString Symbol;
    bool IsBuy = false;
    double Volume = 0;
    qint64 OpenMs = 0;
    double OpenPrice = 0;
    qint64 CloseMs = 0;
    double ClosePrice = 0;
    bool Profit = false;

    bool HasExit() const { return CloseMs > 0 && ClosePrice > 0; }
    bool operator==(const TradeMarker&) const = default;

    // None without an open time or price.
    static std::optional<TradeMarker> From(const api::HistoryRow& r, const std::optional<api::HistoryClose>& leg);
    // A date-time text, UTC without an offset; 0 when absent or unreadable.
    static qint64 Ms(const QString& iso);
    QString EntryLabel(int digits) const;
    QString ExitLabel(int digits) const;
};

// One past trade, partial close or open position drawn when the chart shows its symbol's trade history.
struct TradeHistoryMark {
    QString Id;
    qint64 Ticket = 0;
    bool IsBuy = false;
    double Volume = 0;
    qint64 OpenMs = 0;
    double OpenPrice = 0;
    qint64 CloseMs = 0;
    double ClosePrice = 0;
    std::optional<double> Pnl;
    bool IsOpen = false;

    bool HasExit() const { return !IsOpen && CloseMs > 0 && ClosePrice > 0; }
    bool operator==(const TradeHistoryMark&) const = default;
};

class TradeHistoryMarks {
public:
    static QLocale Inv() { return QLocale::c(); }
    static QList<TradeHistoryMark> Build(const QString& symbol, const QList<api::HistoryRow>& history,
                                         const QList<api::PositionInfo>& open);
    static QStringList Describe(const TradeHistoryMark& m, const QString& symbol, int digits, const QString& currency,
                                const std::function<QString(qint64)>& time);
    static qint64 Ms(const QString& iso) { return TradeMarker::Ms(iso); }
};

// A triggered price alert drawn on every chart of its symbol.
struct AlertMarker {
    static constexpr int Keep = 20;   // per symbol

    QString Symbol;
    QString Condition;
    double AlertPrice = 0;
    double TriggeredPrice = 0;
    qint64 TimeMs = 0;

    bool operator==(const AlertMarker&) const = default;

    // The caller replaces its list with the answer.
    static QList<AlertMarker> Add(const QList<AlertMarker>& current, const AlertMarker& m);
    QString Label(int digits) const;
};

}  // namespace ondel::charting
