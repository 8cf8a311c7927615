#include "app/window/ChartHost.h"

#include "app/viewmodels/ChartPanelViewModel.h"
#include "shared/trading/ticket/PreTradeGate.h"
#include "shared/trading/ticket/TradeError.h"
#include "shared_ui/overlays/ConfirmOverlay.h"

#include <QQuickWindow>

namespace ondel::app {

namespace {

const QString TickSizeMark = QStringLiteral("(adjusted to tick size)");

bool IsResultLine(const QString& text) {
    return text.startsWith(u"OK · ") || text.startsWith(u"FAILED · ") || text.startsWith(u"CHECK · ");
}

}  // namespace

ChartHost::ChartHost(ChartPanelViewModel& panel, QQuickWindow* window, QObject* parent)
    : QObject(parent), _panel(panel), _window(window) {}

ChartHost::~ChartHost() {
    if (_confirm)
        _confirm->closeQuietly();
}

void ChartHost::Report(bool ok, const QString& text) { _panel.SetActionResult(text, ok); }

void ChartHost::ReportWithFolder(const QString& text, const QString& folder) { _panel.SetActionResult(text, false, folder); }

std::optional<QString> ChartHost::ResultLine(const ActionOutcome& outcome) {
    if (IsResultLine(outcome.Text))
        return outcome.Text;
    if (outcome.Ok)
        return QStringLiteral("OK · ") + outcome.Text;
    if (trading::PreTradeGate::IsMarginRefusal(outcome.Text))
        return std::nullopt;
    if (outcome.Text == trading::TradeError::NoResponse)
        return QStringLiteral("CHECK · ") + outcome.Text;
    return QStringLiteral("FAILED · ") + outcome.Text;
}

QCoro::Task<std::optional<ActionOutcome>> ChartHost::RunAction(Action action, QString origin, bool quiet) {
    if (!origin.isEmpty()) {
        if (_busy.contains(origin))
            co_return std::nullopt;
        _busy.insert(origin);
        emit BusyChanged();
    }
    if (!quiet)
        _panel.SetActionResult(SendingText, true);
    QPointer<ChartHost> self(this);
    ActionOutcome outcome;
    try {
        outcome = co_await action();
    } catch (const std::exception& e) {
        outcome = {false, QString::fromUtf8(e.what())};
    }
    if (!self)
        co_return outcome;
    if (!origin.isEmpty() && _busy.remove(origin))
        emit BusyChanged();
    const auto line = ResultLine(outcome);
    _panel.SetActionResult(line.value_or(QString()), outcome.Ok);
    if (!outcome.Ok)
        emit ActionFailed(outcome.Text);
    co_return outcome;
}

ui::ConfirmOverlay* ChartHost::PendingConfirm() const { return _confirm; }

bool ChartHost::ConfirmOpen() const { return _confirm && _confirm->IsOpen(); }

bool ChartHost::AcceptPendingConfirm() {
    if (!ConfirmOpen())
        return false;
    _confirm->finish(true);
    return true;
}

void ChartHost::Confirm(ConfirmRequest request) {
    if (_confirm) {
        // Replacing a card counts as cancelling it.
        auto old = _confirm;
        _confirm = nullptr;
        old->dismiss();
    }
    const bool ask = request.Ask && !(!request.SkipKey.isEmpty() && _skipped.contains(request.SkipKey));
    auto run = [this, request] {
        auto task = RunAction(request.Run, request.Origin, request.Quiet);
        QCoro::connect(std::move(task), this, [](auto&&) {});
    };
    if (!ask || !_window) {
        run();
        return;
    }
    QString detail = request.Detail;
    QString note;
    if (detail.contains(TickSizeMark)) {
        detail = detail.remove(TickSizeMark).trimmed();
        note = TickSizeMark;
    }
    auto* card = new ui::ConfirmOverlay(request.Title, detail, note, request.Button, !request.SkipKey.isEmpty(), {}, {},
                                        false, this);
    _confirm = card;
    QPointer<ui::ConfirmOverlay> guard(card);
    connect(card, &ui::ConfirmOverlay::Accepted, this, [this, card, request, run] {
        if (!request.SkipKey.isEmpty() && card->DontAskChecked())
            _skipped.insert(request.SkipKey);
        if (_confirm == card)
            _confirm = nullptr;
        card->deleteLater();
        run();
    });
    connect(card, &ui::ConfirmOverlay::Cancelled, this, [this, card, request] {
        if (_confirm == card)
            _confirm = nullptr;
        card->deleteLater();
        if (request.Cancel)
            request.Cancel();
    });
    card->Show(_window);
}

}  // namespace ondel::app
