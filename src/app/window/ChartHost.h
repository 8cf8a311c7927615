#pragma once

#include "app/viewmodels/ActionOutcome.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "shared_ui/overlays/ConfirmOverlay.h"

#include <QQuickWindow>

namespace ondel::app {

class ChartPanelViewModel;

// The window's coordinator of trade actions and their one-line results: runs an action once per origin key
// (a second press while the first is in flight does nothing), asks first in the confirmation card, and shows
// the outcome on the chart panel's action line. The chart views join it later.
class ChartHost : public QObject {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<ActionOutcome>()>;

    static inline const QString SendingText = QStringLiteral("sending…");

    ChartHost(ChartPanelViewModel& panel, QQuickWindow* window, QObject* parent = nullptr);
    ~ChartHost() override;

    ChartPanelViewModel& Panel() const { return _panel; }

    // Sets the action line's text unchanged.
    void Report(bool ok, const QString& text);
    // A failed line with a link that opens the folder.
    void ReportWithFolder(const QString& text, const QString& folder);

    // None when the origin is already in flight; else the action's outcome, also shown on the action line.
    QCoro::Task<std::optional<ActionOutcome>> RunAction(Action action, QString origin = {}, bool quiet = false);
    const QSet<QString>& BusyKeys() const { return _busy; }
    bool IsBusy(const QString& origin) const { return _busy.contains(origin); }

    struct ConfirmRequest {
        bool Ask = true;
        QString Title;
        QString Detail;
        QString Button;
        Action Run;
        std::function<void()> Cancel;
        QString SkipKey;  // offers "Don't ask again this session" when set
        QString Origin;
        bool Quiet = false;
    };
    // Asks (unless told not to, or the skip key was ticked before), then runs the action through RunAction.
    // A card still open is closed first as cancelled.
    void Confirm(ConfirmRequest request);
    bool ConfirmOpen() const;
    // Accepts the card that is showing; false when none is.
    bool AcceptPendingConfirm();
    ui::ConfirmOverlay* PendingConfirm() const;

    // The action line's wording of an outcome: "OK · ", "CHECK · ", "FAILED · " or nothing for a margin refusal.
    static std::optional<QString> ResultLine(const ActionOutcome& outcome);

signals:
    void BusyChanged();
    void ActionFailed(const QString& text);

private:
    ChartPanelViewModel& _panel;
    QPointer<QQuickWindow> _window;
    QSet<QString> _busy;
    QSet<QString> _skipped;
    QPointer<ui::ConfirmOverlay> _confirm;
};

}  // namespace ondel::app
