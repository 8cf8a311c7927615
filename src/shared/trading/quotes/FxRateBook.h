#pragma once
#include "shared/io/Json.h"
#include "shared/trading/quotes/FxRates.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <utility>

namespace ondel::trading {

// The FX quotes conversion rates come from: the server's FX snapshot and the live price stream,
// the newer quote of a symbol winning. Safe to use from several threads.
class FxRateBook {
public:
    FxRateBook() = default;
    FxRateBook(const FxRateBook&) = delete;
    FxRateBook& operator=(const FxRateBook&) = delete;

    // Replaces the server quotes and rates from the "fx" object of a prices answer.
    void LoadServer(const io::JsonElement& fx);
    // Merges the "quotes" of an "fx" object into the server quotes; an older quote never replaces a newer one.
    void MergeServerQuotes(const io::JsonElement& fx);
    void SetServerQuotes(const QList<std::pair<QString, FxQuote>>& quotes, const QString& accountCurrency);
    // Records a live quote of an FX symbol; false when not recorded.
    bool Observe(const QString& symbol, double bid, double ask, qint64 tickAtMs);
    void ClearLive();

    std::optional<FxQuote> Quote(const QString& symbol) const;
    std::optional<double> Rate(const QString& from, const QString& to, qint64 nowMs) const;
    // As Rate, and the UTC ms from which the rate may differ although the book stays as it is: the first time
    // a quote it was made from ages out (the largest qint64 when none can).
    std::optional<double> Rate(const QString& from, const QString& to, qint64 nowMs, qint64& freshUntilMs) const;
    // Moves on with every change of the book's quotes: a rate made at one generation holds while it stays.
    quint64 Generation() const { return _generation.load(std::memory_order_acquire); }

    bool HasServerFx() const;
    QString ServerAccountCurrency() const;
    QHash<QString, double> ServerRates() const;
    QHash<QString, FxQuote> ServerQuotes() const;

    static double Num(const io::JsonElement& element, QStringView name);
    static qint64 Time(const io::JsonElement& element, QStringView name);

private:
    struct Entry {
        QString Symbol;  // as given
        FxQuote Quote;
    };
    // Keys are upper-cased so that lookups ignore case.
    using Map = QHash<QString, Entry>;

    std::optional<FxQuote> QuoteLocked(const QString& symbol) const;
    static bool ReadQuote(const io::JsonElement& element, QString& symbol, FxQuote& quote);

    void Changed() { _generation.fetch_add(1, std::memory_order_acq_rel); }

    mutable QMutex _gate;
    std::atomic<quint64> _generation{0};
    Map _server;
    Map _live;
    QHash<QString, std::pair<QString, double>> _serverRates;
    bool _hasServerFx = false;
    QString _serverAccountCurrency;
};

}  // namespace ondel::trading
