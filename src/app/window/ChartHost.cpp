#include "app/window/ChartHost.h"

#include "app/viewmodels/ChartPanelViewModel.h"
#include "shared/api/PlainError.h"
#include "shared/trading/positions/ResultLine.h"
#include "shared/trading/ticket/PreTradeGate.h"
#include "shared/trading/ticket/TradeError.h"
#include "shared_ui/overlays/ConfirmOverlay.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QQuickWindow>
#include <QUrl>
#include <QRegularExpression>

#include <exception>
#include <new>
#include <typeinfo>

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

bool ChartHost::OpenActionFolder() {
    const QString folder = _panel.ActionFolder();
    // The desktop's own file browser, given a file URL: no shell and no command line is built from the text.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath()));
}

std::optional<QString> ChartHost::ResultLine(const ActionOutcome& outcome) {
    if (IsResultLine(outcome.Text))
        return outcome.Text;
    if (outcome.Ok)
        return QStringLiteral("OK · ") + outcome.Text;
    if (trading::PreTradeGate::IsMarginRefusal(outcome.Text))
        return std::nullopt;
    if (outcome.Text == trading::TradeError::NoResponse || outcome.Text == OutcomeUnknown)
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
    std::exception_ptr outOfMemory;
    try {
        outcome = co_await action();
    } catch (const std::bad_alloc&) {
        outOfMemory = std::current_exception();
    } catch (...) {
        // A throw may come after the request left: the order may stand on the server.
        outcome = {false, OutcomeUnknown};
        if (const auto sink = api::PlainError::RawLog()) {
            QString type = QStringLiteral("unknown");
            try {
                throw;
            } catch (const std::exception& e) {
                type = QString::fromUtf8(typeid(e).name());
            } catch (...) {
            }
            sink(QStringLiteral("trade action threw: ") + type);
        }
    }
    if (!self)
        co_return outcome;
    if (!origin.isEmpty() && _busy.remove(origin))
        emit BusyChanged();
    if (outOfMemory)
        std::rethrow_exception(outOfMemory);
    const auto line = ResultLine(outcome);
    _panel.SetActionResult(line.value_or(QString()), outcome.Ok);
    // The journal gets the headline and its reasons on one line.
    if (!outcome.Ok && !outcome.Text.isEmpty()) {
        const auto [head, why] = trading::ResultLine::Unpack(outcome.Text);
        emit ActionFailed(why.isEmpty() ? outcome.Text
                                        : head + QStringLiteral(" · ") +
                                              QString(why).remove(u'\r').split(u'\n', Qt::SkipEmptyParts).join(QStringLiteral(" · ")));
    }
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
    if (!ask) {
        run();
        return;
    }
    QString detail = request.Detail;
    QString note;
    if (detail.contains(TickSizeMark)) {
        // The mark and the blanks before it go; what follows it stays.
        detail.replace(QRegularExpression(QStringLiteral(" *\\(adjusted to tick size\\)")), QString());
        note = QStringLiteral("adjusted to tick size");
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
    // A card that cannot be shown is a "no": nothing is sent unasked, and what waited for the answer (a dragged
    // line) goes back.
    if (!_window || !card->Show(_window)) {
        disconnect(card, nullptr, this, nullptr);
        if (_confirm == card)
            _confirm = nullptr;
        card->deleteLater();
        if (request.Cancel)
            request.Cancel();
        Report(false, NotConfirmed);
    }
}

}  // namespace ondel::app
