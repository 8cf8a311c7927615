/*
 * Keeps server and live FX quotes in two maps behind one mutex and answers rates by handing
 * FxRates a lookup that picks the newer quote of a symbol. Writers move the generation on while
 * they hold the mutex, so a caller can keep a rate until the generation changes or the reported
 * freshness time passes. Between different currencies there is no rate until server data has
 * arrived, even when live quotes are there.
 */
#include "shared/trading/quotes/FxRateBook.h"

#include "shared/api/records/JsonExt.h"

#include <QDateTime>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ondel::trading {

double FxRateBook::Num(const io::JsonElement& element, QStringView name) {
    return api::JsonExt::GetDoubleOr(element, name, 0);
}

qint64 FxRateBook::Time(const io::JsonElement& element, QStringView name) {
    const io::JsonElement value = element.Get(name);
    if (value.IsNumber()) {
        if (const auto whole = value.Int64())
            return *whole;
        // A fractional time is cut to whole milliseconds; one beyond 64 bits reads as unknown.
        const auto d = value.Double();
        // The bound sits just below the qint64 maximum of about 9.22e18, because casting a larger
        // double is undefined behaviour. Not-a-number fails the comparison and gives 0 too.
        return d && std::fabs(*d) < 9.2e18 ? static_cast<qint64>(*d) : 0;
    }
    if (value.IsString()) {
        QDateTime at = QDateTime::fromString(value.String().trimmed(), Qt::ISODateWithMs);
        if (!at.isValid())
            return 0;
        // A text without a zone is read as UTC: setTimeSpec keeps the clock digits, so "T10:00:00"
        // means 10:00 UTC whatever the machine's own zone is.
        if (at.timeSpec() == Qt::LocalTime)
            at.setTimeSpec(Qt::UTC);
        return at.toMSecsSinceEpoch();
    }
    return 0;
}

bool FxRateBook::ReadQuote(const io::JsonElement& element, QString& symbol, FxQuote& quote) {
    symbol = element.IsObject() ? element.Get(u"symbol").String() : QString();
    if (symbol.isEmpty())
        return false;
    quote = {Num(element, u"bid"), Num(element, u"ask"), Time(element, u"tickAt")};
    // Num gives 0 for a price it can't read, so a quote lacking either side is turned down here.
    return quote.Bid > 0 && quote.Ask > 0;
}

void FxRateBook::LoadServer(const io::JsonElement& fx) {
    if (!fx.IsObject())
        return;
    QMutexLocker lock(&_gate);
    Changed();
    _hasServerFx = true;
    const io::JsonElement currency = fx.Get(u"accountCurrency");
    // A snapshot replaces the earlier one whole, so a missing currency, quote list or rate object
    // leaves its part empty instead of keeping old values.
    _serverAccountCurrency = currency.IsString() ? currency.String().toUpper() : QString();
    _server.clear();
    const io::JsonElement quotes = fx.Get(u"quotes");
    if (quotes.IsArray()) {
        for (const io::JsonElement& item : quotes.Items()) {
            QString symbol;
            FxQuote quote;
            if (ReadQuote(item, symbol, quote))
                _server.insert(symbol.toUpper(), {symbol, quote});
        }
    }
    // These rates are kept for ServerRates alone; Rate works from the quotes and doesn't consult
    // them.
    _serverRates.clear();
    const io::JsonElement rates = fx.Get(u"rates");
    if (rates.IsObject()) {
        for (const auto& [name, value] : rates.Members()) {
            std::optional<double> v;
            if (value.IsString())
                v = io::ParseInvariantDouble(value.String());
            else if (value.IsNumber())
                v = value.Double();
            if (v)
                _serverRates.insert(name.toUpper(), {name, *v});
        }
    }
}

void FxRateBook::MergeServerQuotes(const io::JsonElement& fx) {
    if (!fx.IsObject())
        return;
    const io::JsonElement quotes = fx.Get(u"quotes");
    if (!quotes.IsArray())
        return;
    QMutexLocker lock(&_gate);
    Changed();
    _hasServerFx = true;
    for (const io::JsonElement& item : quotes.Items()) {
        QString symbol;
        FxQuote quote;
        if (!ReadQuote(item, symbol, quote))
            continue;
        const QString key = symbol.toUpper();
        const auto it = _server.constFind(key);
        // Equal times let the incoming quote in. With 5000 held, 4000 is skipped and 5000 replaces
        // it; an unknown time of 0 loses to a dated quote.
        if (it != _server.constEnd() && it->Quote.TickAtMs > quote.TickAtMs)
            continue;
        _server.insert(key, {symbol, quote});
    }
}

void FxRateBook::SetServerQuotes(const QList<std::pair<QString, FxQuote>>& quotes, const QString& accountCurrency) {
    QMutexLocker lock(&_gate);
    Changed();
    _hasServerFx = true;
    _serverAccountCurrency = accountCurrency.toUpper();
    _server.clear();
    for (const auto& [symbol, quote] : quotes)
        _server.insert(symbol.toUpper(), {symbol, quote});
}

bool FxRateBook::Observe(const QString& symbol, double bid, double ask, qint64 tickAtMs) {
    // Written as !(bid > 0) so that not-a-number is refused too, which bid <= 0 would let through.
    // The name test leaves out symbols that aren't six letters.
    if (!(bid > 0) || !(ask > 0) || FxRates::QuoteCurrencyFromName(symbol).isEmpty())
        return false;
    const QString key = symbol.toUpper();
    QMutexLocker lock(&_gate);
    _live.insert(key, {symbol, {bid, ask, tickAtMs}});
    Changed();
    return true;
}

void FxRateBook::ClearLive() {
    QMutexLocker lock(&_gate);
    _live.clear();
    Changed();
}

// The caller must hold _gate. Rate's lookup runs with the mutex already locked, and QMutex isn't
// recursive by default, so going through Quote there would deadlock.
std::optional<FxQuote> FxRateBook::QuoteLocked(const QString& symbol) const {
    const QString key = symbol.toUpper();
    const auto live = _live.constFind(key);
    const auto server = _server.constFind(key);
    const bool hasLive = live != _live.constEnd();
    const bool hasServer = server != _server.constEnd();
    // On equal times the live quote wins.
    if (hasLive && hasServer)
        return live->Quote.TickAtMs >= server->Quote.TickAtMs ? live->Quote : server->Quote;
    if (hasLive)
        return live->Quote;
    if (hasServer)
        return server->Quote;
    return std::nullopt;
}

std::optional<FxQuote> FxRateBook::Quote(const QString& symbol) const {
    QMutexLocker lock(&_gate);
    return QuoteLocked(symbol);
}

std::optional<double> FxRateBook::Rate(const QString& from, const QString& to, qint64 nowMs) const {
    qint64 freshUntilMs = 0;
    return Rate(from, to, nowMs, freshUntilMs);
}

std::optional<double> FxRateBook::Rate(const QString& from, const QString& to, qint64 nowMs, qint64& freshUntilMs) const {
    freshUntilMs = std::numeric_limits<qint64>::max();
    const QString f = FxRates::Code(from);
    if (!f.isEmpty() && f == FxRates::Code(to))
        return 1.0;
    QMutexLocker lock(&_gate);
    // freshUntilMs stays at the maximum here, since just a change of the book, not the passing of
    // time, can produce a rate.
    if (!_hasServerFx)
        return std::nullopt;
    // A quote already too old stays so; a fresh one, used or passed over, changes the answer when it ages out.
    return FxRates::ConversionRate(
        from, to,
        [this, nowMs, &freshUntilMs](const QString& symbol) {
            const std::optional<FxQuote> q = QuoteLocked(symbol);
            // A tick at 1000 is fresh until 259,201,000, the first millisecond at which FxRates
            // refuses it. The last condition keeps that sum from overflowing.
            if (q && nowMs - q->TickAtMs < FxRates::MaxAgeMs && q->TickAtMs < std::numeric_limits<qint64>::max() - FxRates::MaxAgeMs)
                freshUntilMs = std::min(freshUntilMs, q->TickAtMs + FxRates::MaxAgeMs);
            return q;
        },
        nowMs);
}

bool FxRateBook::HasServerFx() const {
    QMutexLocker lock(&_gate);
    return _hasServerFx;
}

QString FxRateBook::ServerAccountCurrency() const {
    QMutexLocker lock(&_gate);
    return _serverAccountCurrency;
}

QHash<QString, double> FxRateBook::ServerRates() const {
    QMutexLocker lock(&_gate);
    QHash<QString, double> out;
    // Iterating a QHash yields its values, here the name as sent with its rate, so callers see the
    // server's spelling and not the upper-cased key.
    for (const auto& [name, value] : _serverRates)
        out.insert(name, value);
    return out;
}

QHash<QString, FxQuote> FxRateBook::ServerQuotes() const {
    QMutexLocker lock(&_gate);
    QHash<QString, FxQuote> out;
    for (const Entry& e : _server)
        out.insert(e.Symbol, e.Quote);
    return out;
}

}  // namespace ondel::trading
