#pragma once

#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/hedging/HedgeBookText.h"
#include "shared/backoffice/records/HedgeBook.h"
#include "shared/backoffice/records/LiquidityProvider.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::backoffice {

// The numbers of the liquidity screen from the hedge book; the caller passes the time.
class LpStats {
public:
    struct Kpis {
        QString HedgesToday;
        QString InFull;
        QString LotsToday;
        QString Attention;
        QString Unhedged;
        QString ProvidersUsed;
        QString ProvidersNote;
        bool AttentionWarn = false;
        bool UnhedgedDanger = false;
        bool operator==(const Kpis&) const = default;
    };

    struct ProviderStat {
        QString LastHedge;
        int Hedges24h = 0;
        QString InFull24h;
        int HedgesToday = 0;
        QString InFullToday;
        int NotOrPartToday = 0;
        bool operator==(const ProviderStat&) const = default;
    };

    static std::optional<QDateTime> Utc(const QString& text);
    // Utc as milliseconds since the epoch, read without building a date object for the usual server stamps.
    static std::optional<qint64> UtcMs(const QString& text);
    static double Num(const QString& text);
    static QList<HedgeRow> Today(const QList<HedgeRow>& rows, const QDateTime& now);
    static QList<HedgeRow> Last24h(const QList<HedgeRow>& rows, const QDateTime& now);
    static HedgeTotals Totals(const QList<HedgeRow>& rows);
    static QList<HedgeRow> ForProvider(const QList<HedgeRow>& rows, const QString& provider);
    static int ProvidersUsed(const QList<HedgeRow>& rows);
    static double UnhedgedLots(const HedgeBook& book);
    static QString Stamp(const std::optional<QDateTime>& at);
    static Kpis Tiles(const HedgeBook& book, int providerCount, const QDateTime& now, int extraAttention);
    static ProviderStat ForProviderStat(const HedgeBook& book, const QString& provider, const QDateTime& now);
};

// The figures of a provider's detail panel; empty values are left out.
class LpFigures {
public:
    static QList<Figure> For(const LiquidityProvider& p, const QString& added, const LpStats::ProviderStat& stat, int ruleCount);
    static QList<Figure> For(const LiquidityProvider& p, const QString& added);
    static QList<Figure> Rows(const LiquidityProvider& p, const QString& added);
};

// The provider list export.
class LpCsv {
public:
    static QStringList Header();
    static QString G(const QString& cell);
    static QString Build(const QList<LiquidityProvider>& providers);
};

}  // namespace ondel::backoffice
