/*
 * Drives the price-alerts card: it lists the service's alerts through a filter, checks the
 * new-alert form, and sends creations and cancellations. Both actions take one path: add or
 * cancelAlert builds a question and a deferred action, Queue stores it and either opens the
 * confirmation panel or runs it at once, and AcceptAsync sends it and reports the result. The
 * service's AlertsChanged signal leads back to Rebuild, which makes all rows anew. Since the
 * service or the card may be gone before an answer arrives, guarded pointers are checked before
 * use in the deferred steps.
 */
#include "app/viewmodels/AlertsViewModel.h"

#include "app/viewmodels/PositionRowViewModel.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/market/AlertFilter.h"

#include <QLocale>

#include <cmath>

namespace ondel::app {

using core::PriceRounding;

// Case is ignored for the three known conditions; an unknown one is shown in lower case rather
// than dropped.
QString AlertsViewModel::ConditionSymbol(const QString& condition) {
    const QString c = condition.toUpper();
    if (c == QLatin1String("ABOVE"))
        return QStringLiteral("≥");
    if (c == QLatin1String("BELOW"))
        return QStringLiteral("≤");
    if (c == QLatin1String("CROSSES"))
        return QStringLiteral("crosses");
    return condition.toLower();
}

// Goes by the symbol, so "above" and "ABOVE" both read "≥ ABOVE". CROSSES and unknown conditions
// keep the record's own spelling.
QString AlertRowViewModel::ConditionText() const {
    const QString s = AlertsViewModel::ConditionSymbol(_info.Condition);
    if (s == QStringLiteral("≥"))
        return QStringLiteral("≥ ABOVE");
    if (s == QStringLiteral("≤"))
        return QStringLiteral("≤ BELOW");
    return _info.Condition;
}

QString AlertRowViewModel::PriceText() const { return PriceRounding::Format(_info.Price, _info.Digits); }

QString AlertRowViewModel::Created() const { return PositionRowViewModel::FormatTime(_info.CreatedAt); }

// A triggered alert shows when it fired and, if known, at what price. Others show their creation
// time, with the expiry added while they are active.
QString AlertRowViewModel::When() const {
    if (_info.IsTriggered() && !_info.TriggeredAt.isEmpty()) {
        QString s = PositionRowViewModel::FormatTime(_info.TriggeredAt);
        if (_info.TriggeredPrice)
            s += QStringLiteral(" @ ") + PriceRounding::Format(*_info.TriggeredPrice, _info.Digits);
        return s;
    }
    QString s = Created();
    if (_info.IsActive() && !_info.ExpiresAt.isEmpty())
        s += QStringLiteral(" · until ") + PositionRowViewModel::FormatTime(_info.ExpiresAt);
    return s;
}

AlertsViewModel::AlertsViewModel(AlertsService* service, const QString& symbol, std::optional<double> price, Clock now,
                                 QObject* parent)
    : QObject(parent), _service(service), _now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTimeUtc(); })) {
    // Without a service the card stays an empty form: no symbols, no hint and no signal
    // connection.
    if (!_service)
        return;
    _symbols = _service->GridCandidates();
    _symbol = symbol.isEmpty() ? _service->ChartSymbol() : symbol;
    const double bid = _service->BidOf(_symbol);
    const int digits = DigitsOf(_symbol);
    if (price) {
        _price = PriceRounding::Format(*price, digits);
        // The side is guessed from where the given price lies: 1.1050 against a bid of 1.1000
        // gives ABOVE, 1.0950 gives BELOW. An equal price counts as ABOVE.
        _condition = *price >= bid ? QStringLiteral("ABOVE") : QStringLiteral("BELOW");
    } else if (bid > 0) {
        _price = PriceRounding::Format(bid, digits);
    }
    UpdateHint();
    // Connected before the refresh is asked for, so that no change it reports is missed; Rebuild
    // meanwhile shows the list the service already has.
    connect(_service, &AlertsService::AlertsChanged, this, &AlertsViewModel::Rebuild);
    Rebuild();
    _service->RefreshAlertsAsync();
}

int AlertsViewModel::DigitsOf(const QString& symbol) const {
    // Five decimals stand in when the service is gone or doesn't know the symbol.
    return _service ? _service->DigitsOf(symbol).value_or(5) : 5;
}

void AlertsViewModel::UpdateHint() {
    const double bid = _service ? _service->BidOf(_symbol) : 0;
    _hint = (bid > 0 ? _symbol + QStringLiteral(" bid ") + PriceRounding::Format(bid, DigitsOf(_symbol)) + QStringLiteral(" · ")
                     : _symbol + QStringLiteral(" · no price yet · ")) +
            QStringLiteral("ABOVE: bid ≥ price · BELOW: bid ≤ price · CROSSES: either way");
    emit FormChanged();
}

void AlertsViewModel::Rebuild() {
    while (_rows.Count() > 0)
        _rows.RemoveAt(_rows.Count() - 1);
    const auto all = _service ? _service->Alerts() : QList<api::AlertInfo>{};
    for (api::AlertInfo a : trading::AlertFilter::Apply(all, _filter)) {
        // The service's digits win over those in the record, so prices match the rest of the card.
        // Changing them is harmless, as the loop works on a copy.
        if (const auto digits = _service->DigitsOf(a.Symbol))
            a.Digits = *digits;
        auto row = std::make_shared<AlertRowViewModel>(a);
        // The index is looked up at the click, because the position a row had when it was made may
        // no longer hold.
        connect(row.get(), &AlertRowViewModel::CancelRequested, this, [this, raw = row.get()] { cancelAlert(_rows.IndexOf(raw)); });
        _rows.Append(row);
    }
    // Counted over the full list, so the counts don't depend on the chosen filter.
    _counts = trading::AlertFilter::Counts(all);
    _empty = _rows.Count() > 0                            ? QString()
             : _filter == QLatin1String("TRIGGERED") ? QStringLiteral("no triggered alerts")
             : _filter == QLatin1String("ALL")       ? QStringLiteral("no alerts on this account")
                                                     : QStringLiteral("no active alerts");
    const QString problem = _service ? _service->AlertsError() : QString();
    _error = problem.isEmpty() ? QString()
                               : QStringLiteral("Could not load alerts: ") + problem + QStringLiteral(" · showing the last list");
    emit ListChanged();
}

void AlertsViewModel::setFilter(const QString& filter) {
    if (_filter == filter)
        return;
    _filter = filter;
    Rebuild();
}

void AlertsViewModel::pickSymbol(const QString& symbol) {
    _symbol = symbol;
    const double bid = _service ? _service->BidOf(symbol) : 0;
    // Without a bid the price field keeps its text. UpdateHint then raises FormChanged, which also
    // announces the new symbol and price.
    if (bid > 0)
        _price = PriceRounding::Format(bid, DigitsOf(symbol));
    UpdateHint();
}

void AlertsViewModel::toggleCondition() {
    _condition = _condition == QLatin1String("ABOVE")   ? QStringLiteral("BELOW")
                 : _condition == QLatin1String("BELOW") ? QStringLiteral("CROSSES")
                                                        : QStringLiteral("ABOVE");
    emit FormChanged();
}

void AlertsViewModel::SetResult(const QString& text, bool ok) {
    if (_result == text && _resultOk == ok)
        return;
    _result = text;
    _resultOk = ok;
    emit ResultChanged();
}

void AlertsViewModel::add() {
    SetResult(QString(), _resultOk);
    bool ok = false;
    // Read in the C locale, so the decimal sign is a point whatever the system's language:
    // "1.1050" works everywhere.
    const double price = QLocale::c().toDouble(_price.trimmed(), &ok);
    if (!ok || !std::isfinite(price) || price <= 0) {
        SetResult(QStringLiteral("FAILED · enter a price"), false);
        return;
    }
    // Copies, so that editing the form while the question is open can't change what is sent.
    const QString symbol = _symbol, condition = _condition;
    const auto expiry = trading::AlertFilter::TryParseExpiry(_expires, _now());
    if (!expiry.Ok) {
        SetResult(QStringLiteral("FAILED · ") + expiry.Error, false);
        return;
    }
    const int digits = DigitsOf(symbol);
    // Rounded once, before the question is built, so the user confirms the same price that the
    // service receives.
    const double rounded = PriceRounding::RoundToTick(price, digits);
    const QString question = QStringLiteral("Alert when ") + symbol + QLatin1Char(' ') + ConditionSymbol(condition) +
                             QLatin1Char(' ') + PriceRounding::Format(rounded, digits) +
                             (expiry.At ? QStringLiteral(", until ") +
                                              expiry.At->toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm")) +
                                              QStringLiteral(" UTC")
                                        : QString()) +
                             QLatin1Char('.');
    // The service may be destroyed while the question waits; the action then returns a default
    // outcome, which is reported as failed.
    QPointer<AlertsService> service = _service;
    const auto at = expiry.At;
    Queue(question, QStringLiteral("ADD ALERT"), [service, symbol, condition, rounded, at]() -> QCoro::Task<ActionOutcome> {
        if (!service)
            co_return ActionOutcome{};
        co_return co_await service->CreateAlertAsync(symbol, condition, rounded, at);
    });
}

void AlertsViewModel::cancelAlert(int row) {
    if (row < 0 || row >= _rows.Count())
        return;
    const api::AlertInfo info = _rows.Raw(row)->Info();
    const QString label = info.Symbol + QLatin1Char(' ') + info.Condition + QLatin1Char(' ') + _rows.Raw(row)->PriceText();
    SetResult(QString(), _resultOk);
    QPointer<AlertsService> service = _service;
    // The id, not the row number, identifies the alert later, since a rebuild may reorder the rows
    // while the question is open.
    const QString id = info.Id;
    Queue(QStringLiteral("Cancel the alert ") + label + QLatin1Char('.'), QStringLiteral("CANCEL ALERT"),
          [service, id]() -> QCoro::Task<ActionOutcome> {
              if (!service)
                  co_return ActionOutcome{};
              co_return co_await service->DeleteAlertAsync(id);
          });
}

void AlertsViewModel::Queue(const QString& question, const QString& button, Action action) {
    // There is one slot: a new action replaces one still waiting for its answer.
    _pending = std::move(action);
    if (!(_service && _service->ConfirmAlerts())) {
        AcceptAsync();
        return;
    }
    _confirmDetail = question;
    _confirmButton = button;
    _confirmVisible = true;
    emit ConfirmChanged();
}

void AlertsViewModel::confirmOk() { AcceptAsync(); }

void AlertsViewModel::confirmCancel() {
    // Dropping the action first means a later confirmation finds nothing to send.
    _pending = nullptr;
    if (_confirmVisible) {
        _confirmVisible = false;
        emit ConfirmChanged();
    }
}

QCoro::Task<> AlertsViewModel::AcceptAsync() {
    // Moved into this coroutine's frame, because the action is itself a coroutine lambda whose
    // captures live in the function object. It must outlast the co_await, even if the card is
    // destroyed. Emptying the slot also makes a second confirmation return without sending twice.
    Action action = std::move(_pending);
    _pending = nullptr;
    if (_confirmVisible) {
        _confirmVisible = false;
        emit ConfirmChanged();
    }
    if (!action)
        co_return;
    QPointer<AlertsViewModel> self = this;
    SetResult(QStringLiteral("sending…"), true);
    const ActionOutcome outcome = co_await action();
    // The card may have been closed during the wait; past this point members are touched, so this
    // check has to come first.
    if (!self)
        co_return;
    SetResult((outcome.Ok ? QStringLiteral("OK · ") : QStringLiteral("FAILED · ")) + outcome.Text, outcome.Ok);
}

}  // namespace ondel::app
