#include "app/window/ChartHost.h"

#include "app/viewmodels/ChartGridCellViewModel.h"
#include "app/viewmodels/ChartPanelViewModel.h"
#include "shared/charting/ChartControl.h"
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
    : QObject(parent), _panel(panel), _window(window) {
    LegacyEmaOn = [] { return false; };
    _resultTimer = std::make_unique<ui::ToastTimer>([this] { _panel.SetActionResult(QString()); }, std::chrono::seconds(6));
    // Every new result restarts the countdown; "sending…" and an empty line wait for what comes next.
    connect(&_panel, &ChartPanelViewModel::ActionResultChanged, this, [this] {
        _resultTimer->Cancel();
        const QString text = _panel.ActionResult();
        if (!text.isEmpty() && text != SendingText)
            _resultTimer->Show();
    });
    connect(&_panel, &ChartPanelViewModel::ActionWhyOpenChanged, this, [this] {
        if (_panel.ActionWhyOpen())
            _resultTimer->Hold(QStringLiteral("why"));
        else
            _resultTimer->Release(QStringLiteral("why"));
    });
    connect(&_panel, &ChartPanelViewModel::IsGridModeChanged, this, &ChartHost::RefreshStudiesLabel);
    connect(&_panel, &ChartPanelViewModel::OneClickPanelShownChanged, this, [this] {
        if (_main)
            _main->OneClickPanelShown = _panel.OneClickPanelShown();
    });
    for (ChartGridCellViewModel* cell : _panel.GridCells())
        connect(cell, &ChartGridCellViewModel::IsFocusedChanged, this, &ChartHost::RefreshStudiesLabel);
    BuildCatalogue();
}

ChartHost::~ChartHost() {
    if (_confirm)
        _confirm->closeQuietly();
}

void ChartHost::Report(bool ok, const QString& text) { _panel.SetActionResult(text, ok); }

void ChartHost::ReportWithFolder(const QString& text, const QString& folder) {
    _panel.SetActionResult(text, false, folder);
    // A saved report's line stays until the next result.
    _resultTimer->Hold(QStringLiteral("report"));
}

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

void ChartHost::TellNotSent(const QString& what, const QString& why) {
    Report(false, QStringLiteral("FAILED · ") + (what.isEmpty() ? why : what + QStringLiteral(": ") + why));
    emit ActionFailed((what.isEmpty() ? QStringLiteral("Press") : what) + QStringLiteral(" not sent: ") + why);
}

QCoro::Task<std::optional<ActionOutcome>> ChartHost::RunAction(Action action, QString origin, bool quiet, QString what) {
    if (!origin.isEmpty()) {
        if (_busy.contains(origin)) {
            TellNotSent(what, StillSendingText);
            co_return std::nullopt;
        }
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
    // A packed result shows its headline; its reasons go behind the line's explanation link.
    const auto [head, why] = trading::ResultLine::Unpack(outcome.Text);
    const auto line = ResultLine({outcome.Ok, why.isEmpty() ? outcome.Text : head});
    _panel.SetActionResult(line.value_or(QString()), outcome.Ok);
    if (!why.isEmpty() && !_panel.ActionResult().isEmpty())
        _panel.SetActionResultWhy(why);
    // The journal gets the headline and its reasons on one line.
    if (!outcome.Ok && !outcome.Text.isEmpty()) {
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
    // Nothing is asked for an origin still in flight: its press would send nothing.
    if (!request.Origin.isEmpty() && _busy.contains(request.Origin)) {
        TellNotSent(request.Title, StillSendingText);
        if (request.Cancel)
            request.Cancel();
        return;
    }
    if (_confirm) {
        // Replacing a card counts as cancelling it.
        auto old = _confirm;
        _confirm = nullptr;
        _panel.SetConfirmVisible(false);
        old->dismiss();
    }
    const bool ask = request.Ask && !(!request.SkipKey.isEmpty() && _skipped.contains(request.SkipKey));
    auto run = [this, request] {
        auto task = RunAction(request.Run, request.Origin, request.Quiet, request.Title);
        // An action whose origin is still in flight does not run: what waited for its answer (a dragged line) goes
        // back as after a cancel.
        QCoro::connect(std::move(task), this, [cancel = request.Cancel](const std::optional<ActionOutcome>& outcome) {
            if (!outcome && cancel)
                cancel();
        });
    };
    _panel.SetConfirmOffersDontAsk(ask && !request.SkipKey.isEmpty());
    _panel.SetConfirmDontAsk(false);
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
    // The panel holds the pending question while the card is up: the chart's keys stand still meanwhile.
    _panel.SetConfirmTitle(request.Title);
    _panel.SetConfirmNote(note);
    _panel.SetConfirmDetail(detail);
    _panel.SetConfirmButton(request.Button);
    _panel.SetConfirmVisible(true);
    auto* card = new ui::ConfirmOverlay(request.Title, detail, note, request.Button, !request.SkipKey.isEmpty(), {}, {},
                                        false, this);
    _confirm = card;
    QPointer<ui::ConfirmOverlay> guard(card);
    connect(card, &ui::ConfirmOverlay::Accepted, this, [this, card, request, run] {
        _panel.SetConfirmDontAsk(card->DontAskChecked());
        if (!request.SkipKey.isEmpty() && card->DontAskChecked())
            _skipped.insert(request.SkipKey);
        if (_confirm == card) {
            _confirm = nullptr;
            _panel.SetConfirmVisible(false);
        }
        card->deleteLater();
        run();
    });
    connect(card, &ui::ConfirmOverlay::Cancelled, this, [this, card, request] {
        if (_confirm == card) {
            _confirm = nullptr;
            _panel.SetConfirmVisible(false);
        }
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
        _panel.SetConfirmVisible(false);
        card->deleteLater();
        if (request.Cancel)
            request.Cancel();
        Report(false, NotConfirmed);
    }
}

}  // namespace ondel::app
