/*
 * Keeps the account's price alerts and the chart markers of alerts that fired. A create or delete
 * goes to the server, is written to the journal and is followed by a fresh read of the list, so
 * the alert list is never edited locally, only replaced by a read or emptied on an account reset.
 * Markers take a separate path: they are built from trading events and have their own signal. The
 * requests are coroutines that can outlive this object, so each checks a weak life token after its
 * request before it touches members.
 */
#include "app/services/PriceAlerts.h"

#include "app/services/ChartFeed.h"
#include "app/services/MarketDataService.h"
#include "app/services/OrderSend.h"
#include "app/services/ServiceState.h"
#include "app/services/TradingEvents.h"
#include "app/services/TradingJournal.h"
#include "shared/api/Friendly.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/market/AlertText.h"

namespace ondel::app {

using core::PriceRounding;

PriceAlerts::PriceAlerts(ServiceState& state, MarketDataService& service) : QObject(nullptr), ServiceConcern(state, service) {}

// The symbol list is keyed in upper case, so "eurusd" and "EURUSD" find the same entry; a symbol
// not listed counts as having 5 digits.
int PriceAlerts::DigitsOf(const QString& symbol) const {
    const auto info = _s.Symbols.constFind(symbol.toUpper());
    return info != _s.Symbols.constEnd() ? info->Digits : 5;
}

QCoro::Task<void> PriceAlerts::RefreshAlertsAsync(std::stop_token ct) {
    if (!_s.IsLive.load())
        co_return;
    // Taken before the wait: once the object is gone the token has expired, and neither members
    // nor signals may be used.
    const std::weak_ptr<int> life = _life;
    const auto answer = co_await _s.Api->FetchAlertsAsync(true, ct);
    // A cancelled read changes nothing, neither the list nor the error text, and sends no signal.
    if (life.expired() || ct.stop_requested())
        co_return;
    if (answer.Ok()) {
        QList<api::AlertInfo> alerts = answer.Value();
        // The listed symbol's digits replace those in the answer; an alert on an unlisted symbol
        // keeps what it came with.
        for (api::AlertInfo& a : alerts) {
            const auto info = _s.Symbols.constFind(a.Symbol.toUpper());
            if (info != _s.Symbols.constEnd())
                a.Digits = info->Digits;
        }
        _alerts = std::move(alerts);
        _alertsError.clear();
    } else {
        // The last list stays; the card says it could not be loaded.
        _alertsError = api::Friendly(answer.Error());
    }
    // Sent after a failed read too, since the error text has changed even though the list has not.
    emit AlertsChanged();
}

QCoro::Task<std::pair<QString, bool>> PriceAlerts::CreateAlertAsync(QString symbol, QString condition, double price,
                                                                    std::stop_token ct) {
    co_return co_await CreateAlertAsync(std::move(symbol), std::move(condition), price, std::nullopt, ct);
}

QCoro::Task<std::pair<QString, bool>> PriceAlerts::CreateAlertAsync(QString symbol, QString condition, double price,
                                                                    std::optional<QDateTime> expires, std::stop_token ct) {
    // Read in its own statement because the call below moves the symbol away, and the order in
    // which arguments are evaluated is not fixed.
    const int digits = DigitsOf(symbol);
    co_return co_await CreateCoreAsync(std::move(symbol), std::move(condition), price, std::move(expires), digits, ct);
}

QCoro::Task<std::pair<QString, bool>> PriceAlerts::CreateChartAlertAsync(QString condition, double price, std::stop_token ct) {
    // Symbol and digits are copied together before the first wait, so a chart switched during the
    // request cannot mix one symbol with another's precision.
    const QString chartSymbol = _service.Charts().ChartSymbol();
    const int chartDigits = _service.Charts().ChartDigits();
    co_return co_await CreateCoreAsync(chartSymbol, std::move(condition), price, std::nullopt, chartDigits, ct);
}

QCoro::Task<std::pair<QString, bool>> PriceAlerts::CreateCoreAsync(QString symbol, QString condition, double price,
                                                                   std::optional<QDateTime> expires, int digits,
                                                                   std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    // The same text goes to the server, the journal and the caller, so all three name the same
    // rounded price.
    const QString priceText = PriceRounding::Format(PriceRounding::RoundToTick(price, digits), digits);
    const auto r = co_await _s.Api->CreateAlertAsync(symbol, condition, priceText, expires, ct);
    if (life.expired())
        co_return std::pair{r.Error(), false};
    const QString what = symbol + QLatin1Char(' ') + condition + QLatin1Char(' ') + priceText;
    if (r.Ok()) {
        // Converted to UTC to match the label: an expiry of 18:30 at UTC+2 reads "16:30 UTC".
        // Without an expiry nothing is added.
        const QString until = expires ? QStringLiteral(" until ") +
                                            expires->toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm")) +
                                            QStringLiteral(" UTC")
                                      : QString();
        _service.Journal().Journal(QStringLiteral("Alert ") + what + until + QStringLiteral(" created"),
                                   QStringLiteral("local"));
    } else {
        _service.Journal().Journal(QStringLiteral("Alert failed: ") + api::Friendly(r.Error()), QStringLiteral("local"));
    }
    // Runs after a refused create as well. Its own failure shows only in the alert list's error
    // text; the returned result depends on the create alone.
    co_await RefreshAlertsAsync(ct);
    if (r.Ok())
        co_return std::pair{QStringLiteral("alert ") + what, true};
    // The object may have gone during the refresh, so only locals are used from there on.
    co_return std::pair{r.Error(), false};
}

QCoro::Task<std::pair<QString, bool>> PriceAlerts::DeleteAlertAsync(QString id, std::stop_token ct) {
    // The id came from a server answer: it goes into the path as one segment or not at all.
    if (!OrderSend::IsPathSafeId(id))
        co_return std::pair{OrderSend::UnsafeIdText, false};
    const std::weak_ptr<int> life = _life;
    const auto r = co_await _s.Api->DeleteAlertAsync(id, ct);
    if (life.expired())
        co_return std::pair{r.Error(), false};
    _service.Journal().Journal(r.Ok() ? QStringLiteral("Alert cancelled")
                                      : QStringLiteral("Alert cancel failed: ") + api::Friendly(r.Error()),
                               QStringLiteral("local"));
    co_await RefreshAlertsAsync(ct);
    if (r.Ok())
        co_return std::pair{QStringLiteral("alert cancelled"), true};
    co_return std::pair{r.Error(), false};
}

QString PriceAlerts::AlertToastText(const api::TradingEvent& e) const {
    const QString symbol = e.Text(u"symbol");
    // Both numbers are passed on without a default here, whereas the marker below replaces missing
    // ones.
    return trading::AlertText::Toast(symbol, TradingEvents::Field(e.Payload, u"condition"),
                                     TradingEvents::FieldNum(e.Payload, u"price"),
                                     TradingEvents::FieldNum(e.Payload, u"triggered_price"), DigitsOf(symbol));
}

void PriceAlerts::AddAlertMarker(const api::TradingEvent& e) {
    const double price = TradingEvents::FieldNum(e.Payload, u"price").value_or(0);
    double triggered = TradingEvents::FieldNum(e.Payload, u"triggered_price").value_or(0);
    // Falls back to the alert's own price: with price 1.1 and no triggered price, the marker sits
    // at 1.1. Written as a negated comparison, the test also catches NaN.
    if (!(triggered > 0))
        triggered = price;
    // With neither price usable there is no level to draw, so no marker is added.
    if (!(triggered > 0))
        return;
    charting::AlertMarker marker;
    marker.Symbol = e.Text(u"symbol");
    marker.Condition = TradingEvents::Field(e.Payload, u"condition");
    marker.AlertPrice = price;
    marker.TriggeredPrice = triggered;
    // The time is this terminal's clock when the event is handled, not a time from the payload.
    marker.TimeMs = _s.Ui->Time().UtcNow().toMSecsSinceEpoch();
    _alertMarkers = charting::AlertMarker::Add(_alertMarkers, marker);
    // The charts take the list from here and repaint their overlays only.
    emit AlertMarkersChanged();
}

void PriceAlerts::ResetAccount() {
    _alerts.clear();
    _alertMarkers.clear();
    _alertsError.clear();
    // Both signals follow all the clearing, so a listener to either one finds alerts, markers and
    // error text already empty.
    emit AlertMarkersChanged();
    emit AlertsChanged();
}

}  // namespace ondel::app
