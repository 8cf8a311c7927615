#include "app/viewmodels/SmartRulesViewModel.h"

#include "shared/api/records/Tickets.h"
#include "shared/core/Decimal.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/account/PositionMath.h"

#include <QLocale>

#include <cmath>

namespace ondel::app {

using trading::SmartRules;

namespace {

QString Fixed(double v, int decimals) { return core::Decimal::Format(v, decimals); }
QString Upto1(double v) { return core::Decimal::Format(v, u"0.#"); }

// A field as a non-negative invariant number ("." decimals, sign and exponent, no grouping).
std::optional<double> ReadNumber(const QString& text) {
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(v) && v >= 0 ? std::optional<double>(v) : std::nullopt;
}

}  // namespace

SmartRulesViewModel::SmartRulesViewModel(SmartRulesService* service, const api::PositionInfo& position, QObject* parent)
    : QObject(parent), _service(service), _positionId(position.Id), _digits(position.Digits) {
    _header = position.Symbol + QStringLiteral("  ") + (position.IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL")) +
              QLatin1Char(' ') + Fixed(position.Volume, 2) + QStringLiteral(" @ ") +
              core::PriceRounding::Format(position.OpenPrice, position.Digits) + QStringLiteral("  ·  ") +
              api::Tickets::Label(position.Ticket);
    if (!_service)
        return;
    if (const auto entry = _service->RuleEntry(_positionId))
        LoadConfig(entry->Config, _digits);
    if (_tp1.isEmpty() && position.TpPrice)
        _tp1 = core::PriceRounding::Format(*position.TpPrice, _digits);
    connect(_service, &SmartRulesService::RulesChanged, this, &SmartRulesViewModel::Refresh);
    connect(_service, &SmartRulesService::PositionsChanged, this, &SmartRulesViewModel::Refresh);
    connect(_service, &SmartRulesService::PositionTick, this, &SmartRulesViewModel::OnTick);
    const auto [bid, ask] = _service->LatestCloseTick(position.Symbol);
    if (bid > 0)
        OnTick(position.Symbol, bid, ask);
    Refresh();
}

QString SmartRulesViewModel::Describe(const SmartRules::Config& c, int digits) {
    QStringList parts;
    if (c.BreakEvenOn) {
        QString be = QStringLiteral("BE @ +") + Upto1(c.BreakEvenTriggerPips) + QStringLiteral(" pips");
        if (c.BreakEvenOffsetPips != 0)
            be += QStringLiteral(" (lock ") + Upto1(c.BreakEvenOffsetPips) + QLatin1Char(')');
        parts << be;
    }
    if (c.PartialOn)
        parts << QStringLiteral("partial ") + Fixed(c.PartialPct, 0) + QStringLiteral("% @ ") +
                     core::PriceRounding::Format(c.Tp1Price, digits);
    if (c.TrailOn)
        parts << QStringLiteral("trail ") + Upto1(c.TrailDistancePips) + QLatin1Char('/') + Upto1(c.TrailStepPips) +
                     QStringLiteral(" pips");
    return parts.isEmpty() ? QStringLiteral("off") : parts.join(QStringLiteral(", "));
}

void SmartRulesViewModel::LoadConfig(const SmartRules::Config& c, int digits) {
    _beOn = c.BreakEvenOn;
    _pcOn = c.PartialOn;
    _trOn = c.TrailOn;
    _beTrigger = Upto1(c.BreakEvenTriggerPips);
    _beOffset = Upto1(c.BreakEvenOffsetPips);
    _pcPct = Fixed(c.PartialPct, 0);
    _trDistance = Upto1(c.TrailDistancePips);
    _trStep = Upto1(c.TrailStepPips);
    _tp1 = c.Tp1Price > 0 ? core::PriceRounding::Format(c.Tp1Price, digits) : QString();
    emit FieldsChanged();
}

void SmartRulesViewModel::OnTick(const QString& symbol, double bid, double ask) {
    if (!_service)
        return;
    const auto p = _service->FindPosition(_positionId);
    if (!p || p->Symbol.compare(symbol, Qt::CaseInsensitive) != 0)
        return;
    const double close = p->IsBuy ? bid : ask;
    const double pips = trading::PositionMath::PnlPips(p->IsBuy, p->OpenPrice, close, p->Digits);
    auto level = [&](const std::optional<double>& v) {
        return v ? core::PriceRounding::Format(*v, p->Digits) : QStringLiteral("none");
    };
    _live = (p->IsBuy ? QStringLiteral("bid ") : QStringLiteral("ask ")) + core::PriceRounding::Format(close, p->Digits) +
            QStringLiteral("  ·  ") + (pips >= 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) +
            Fixed(std::abs(pips), 1) + QStringLiteral(" pips  ·  SL ") + level(p->SlPrice) + QStringLiteral("  ·  TP ") +
            level(p->TpPrice) + QStringLiteral("  ·  ") + Fixed(p->Volume, 2) + QStringLiteral(" lots");
    emit Changed();
}

void SmartRulesViewModel::Refresh() {
    if (!_service)
        return;
    const auto p = _service->FindPosition(_positionId);
    if (!p) {
        _statusText = QStringLiteral("POSITION CLOSED");
        _armed = false;
        emit Changed();
        return;
    }
    const auto entry = _service->RuleEntry(_positionId);
    const SmartRules::Config c = entry ? entry->Config : SmartRules::Config{};
    _armed = c.AnyOn();
    if (!c.AnyOn()) {
        _statusText = QStringLiteral("STATUS · OFF (nothing will fire on this position)");
    } else {
        _statusText = QStringLiteral("STATUS · ARMED (") + Describe(c, p->Digits) + QStringLiteral(") · ") +
                      (_service->RulesPaused()       ? QStringLiteral("PAUSED: Hotkeys are OFF, switch them ON for the rules to act")
                       : _service->StreamConnected() ? QStringLiteral("terminal connected")
                                                     : QStringLiteral("TERMINAL OFFLINE: rules paused"));
    }
    _firedText = entry ? QString::number(entry->Fired) + QStringLiteral(" action") +
                             (entry->Fired == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" fired this session")
                       : QString();
    _beState = !c.BreakEvenOn ? QStringLiteral("off")
               : entry && entry->BreakEvenDone ? QStringLiteral("DONE (SL at/beyond open)")
                                               : QStringLiteral("armed");
    _pcState = !c.PartialOn ? QStringLiteral("off")
               : entry && entry->PartialDone ? QStringLiteral("DONE (fired once)")
                                             : QStringLiteral("armed");
    _trState = !c.TrailOn ? QStringLiteral("off")
               : entry && entry->LastRequestedSl
                   ? QStringLiteral("armed · last SL ") + core::PriceRounding::Format(*entry->LastRequestedSl, p->Digits)
                   : QStringLiteral("armed");
    _lastAction = entry ? entry->LastAction : QString();
    emit Changed();
}

std::pair<std::optional<SmartRules::Config>, QString> SmartRulesViewModel::BuildConfig() const {
    QString error;
    auto read = [&](const QString& text, const char* label) {
        const auto v = ReadNumber(text);
        if (!v) {
            error = QString::fromUtf8(label) + QStringLiteral(": '") + text + QStringLiteral("' is not a valid number");
            return 0.0;
        }
        return *v;
    };
    SmartRules::Config c;
    c.BreakEvenOn = _beOn;
    c.PartialOn = _pcOn;
    c.TrailOn = _trOn;
    c.BreakEvenTriggerPips = read(_beTrigger, "break-even trigger");
    c.BreakEvenOffsetPips = read(_beOffset, "break-even offset");
    c.Tp1Price = _tp1.trimmed().isEmpty() ? 0 : read(_tp1, "TP1 price");
    c.PartialPct = read(_pcPct, "partial %");
    c.TrailDistancePips = read(_trDistance, "trail distance");
    c.TrailStepPips = read(_trStep, "trail step");
    if (!error.isEmpty())
        return {std::nullopt, error};
    const auto p = _service ? _service->FindPosition(_positionId) : std::nullopt;
    if (!p)
        return {std::nullopt, QStringLiteral("position is no longer open")};
    if (c.PartialOn) {
        if (c.Tp1Price <= 0)
            return {std::nullopt, QStringLiteral("PARTIAL CLOSE needs a TP1 price")};
        if (c.PartialPct < 1 || c.PartialPct > 100)
            return {std::nullopt, QStringLiteral("partial % must be between 1 and 100")};
        const auto [bid, ask] = _service->LatestCloseTick(p->Symbol);
        const double price = p->IsBuy ? bid : ask;
        if (price > 0 && (p->IsBuy ? c.Tp1Price <= price : c.Tp1Price >= price))
            return {std::nullopt, QStringLiteral("TP1 ") + core::PriceRounding::Format(c.Tp1Price, p->Digits) +
                                      QStringLiteral(" already reached (price ") +
                                      core::PriceRounding::Format(price, p->Digits) + QLatin1Char(')')};
    }
    if (c.TrailOn && c.TrailDistancePips <= 0)
        return {std::nullopt, QStringLiteral("TRAILING STOP needs a distance in pips")};
    c.TrailStepPips = std::max(c.TrailStepPips, 0.1);
    return {c, QString()};
}

void SmartRulesViewModel::SetResult(const QString& text, bool ok) {
    if (_result == text && _resultOk == ok)
        return;
    _result = text;
    _resultOk = ok;
    emit ResultChanged();
}

void SmartRulesViewModel::HideConfirm() {
    if (!_confirmVisible)
        return;
    _confirmVisible = false;
    emit ConfirmChanged();
}

void SmartRulesViewModel::arm() {
    SetResult(QString(), _resultOk);
    const auto [config, error] = BuildConfig();
    if (!config) {
        SetResult(QStringLiteral("FAILED · ") + error, false);
        return;
    }
    if (!config->AnyOn()) {
        _service->Disarm(_positionId);
        SetResult(QStringLiteral("OK · no rule selected, position disarmed"), true);
        Refresh();
        return;
    }
    const auto position = *_service->FindPosition(_positionId);
    const QString description = Describe(*config, position.Digits);
    const auto c = *config;
    Queue(true, QStringLiteral("ARM SMART RULES"),
          api::Tickets::Label(position.Ticket) + QLatin1Char(' ') + position.Symbol + QStringLiteral(" · ") + description +
              QStringLiteral(" · runs automatically while connected"),
          QStringLiteral("ARM"), [this, position, c, description]() -> QCoro::Task<ActionOutcome> {
              if (_service)
                  _service->Arm(position, c);
              Refresh();
              co_return ActionOutcome{true, QStringLiteral("armed: ") + description};
          });
}

void SmartRulesViewModel::disarm() {
    if (!_service)
        return;
    _service->Disarm(_positionId);
    _trOn = _pcOn = _beOn = false;
    emit FieldsChanged();
    SetResult(QStringLiteral("OK · rules disarmed"), true);
    Refresh();
}

void SmartRulesViewModel::chip(const QString& key) {
    SetResult(QString(), _resultOk);
    const auto p = _service ? _service->FindPosition(_positionId) : std::nullopt;
    if (!p) {
        SetResult(QStringLiteral("FAILED · position is no longer open"), false);
        return;
    }
    const auto [bid, ask] = _service->LatestCloseTick(p->Symbol);
    const double close = p->IsBuy ? bid : ask;
    const QString id = _positionId;
    QPointer<SmartRulesService> service = _service;
    if (key == QLatin1String("be")) {
        const double target = core::PriceRounding::RoundToTick(p->OpenPrice, p->Digits);
        if (close <= 0 || !(p->IsBuy ? close > target : close < target)) {
            SetResult(QStringLiteral("FAILED · not in profit yet"), false);
            return;
        }
        Queue(_service->ConfirmSlTpDrag(), QStringLiteral("BREAK-EVEN NOW"),
              QStringLiteral("SL → ") + core::PriceRounding::Format(target, p->Digits), QStringLiteral("MODIFY"),
              [service, id, target]() -> QCoro::Task<ActionOutcome> {
                  if (!service)
                      co_return ActionOutcome{false, QStringLiteral("position no longer open")};
                  co_return co_await service->ModifyPositionAsync(id, api::SlTpChange::Set(target), api::SlTpChange::Keep);
              });
        return;
    }
    const QString whole = QStringLiteral("Close ") + p->Symbol + QLatin1Char(' ') + Fixed(p->Volume, 2);
    auto closeAll = [service, id]() -> QCoro::Task<ActionOutcome> {
        if (!service)
            co_return ActionOutcome{false, QStringLiteral("position no longer open")};
        co_return co_await service->ClosePositionAsync(id, std::nullopt);
    };
    if (key == QLatin1String("all")) {
        Queue(_service->ConfirmTicketOrders(), QStringLiteral("CLOSE POSITION"), whole + QLatin1Char('?'),
              QStringLiteral("CLOSE"), closeAll);
        return;
    }
    bool number = false;
    const double pct = key.toDouble(&number);
    if (!number)
        return;
    const auto [minLot, step] = _service->LotLimits(p->Symbol);
    const double lots = SmartRules::PartialLots(p->Volume, pct, minLot, step);
    if (lots <= 0) {
        SetResult(QStringLiteral("FAILED · nothing closable at that percentage"), false);
        return;
    }
    if (lots >= p->Volume - 1e-9) {
        Queue(_service->ConfirmTicketOrders(), QStringLiteral("CLOSE POSITION"),
              whole + QStringLiteral("? (") + Fixed(pct, 0) + QStringLiteral("% = the whole position at min lot)"),
              QStringLiteral("CLOSE"), closeAll);
        return;
    }
    Queue(_service->ConfirmTicketOrders(), QStringLiteral("PARTIAL CLOSE ") + Fixed(pct, 0) + QLatin1Char('%'),
          QStringLiteral("Close ") + Fixed(lots, 2) + QStringLiteral(" of ") + p->Symbol + QLatin1Char(' ') +
              Fixed(p->Volume, 2) + QLatin1Char('?'),
          QStringLiteral("CLOSE PART"), [service, id, lots]() -> QCoro::Task<ActionOutcome> {
              if (!service)
                  co_return ActionOutcome{false, QStringLiteral("position no longer open")};
              co_return co_await service->ClosePositionAsync(id, lots);
          });
}

void SmartRulesViewModel::Queue(bool ask, const QString& title, const QString& detail, const QString& button, Action action) {
    _pending = std::move(action);
    if (!ask) {
        AcceptAsync();
        return;
    }
    _confirmTitle = title;
    _confirmDetail = detail;
    _confirmButton = button;
    _confirmVisible = true;
    emit ConfirmChanged();
}

void SmartRulesViewModel::confirmOk() { AcceptAsync(); }

void SmartRulesViewModel::confirmCancel() {
    _pending = nullptr;
    HideConfirm();
}

QCoro::Task<> SmartRulesViewModel::AcceptAsync() {
    Action action = std::move(_pending);
    _pending = nullptr;
    HideConfirm();
    if (!action)
        co_return;
    QPointer<SmartRulesViewModel> self = this;
    SetResult(QStringLiteral("sending…"), true);
    const ActionOutcome outcome = co_await action();
    if (!self)
        co_return;
    SetResult((outcome.Ok ? QStringLiteral("OK · ") : QStringLiteral("FAILED · ")) + outcome.Text, outcome.Ok);
    Refresh();
}

}  // namespace ondel::app
