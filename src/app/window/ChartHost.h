#pragma once

#include "app/viewmodels/ActionOutcome.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "shared/charting/ActiveIndicator.h"
#include "shared/charting/drawings/ChartDrawing.h"
#include "shared/charting/drawings/DrawingEnums.h"
#include "shared_ui/ToastTimer.h"
#include "shared_ui/overlays/ConfirmOverlay.h"

#include <QHash>
#include <QList>
#include <QQuickItem>
#include <QQuickWindow>

namespace ondel::charting {
class ChartControl;
}

namespace ondel::app {

class ChartGridCellViewModel;
class ChartPanelViewModel;
class StyleBarPlacement;

// The window's coordinator of trade actions and their one-line results: runs an action once per origin key
// (a second press while the first is in flight does nothing), asks first in the confirmation card, and shows
// the outcome on the chart panel's action line. The chart views join it later.
class ChartHost : public QObject {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<ActionOutcome>()>;

    static inline const QString SendingText = QStringLiteral("sending…");
    // An action that threw: it may have reached the server.
    static inline const QString OutcomeUnknown = QStringLiteral("outcome unknown, check Positions");
    static inline const QString NotConfirmed =
        QStringLiteral("FAILED · the confirmation could not be shown, nothing was sent");
    // A press whose origin is still in flight: the earlier request of that origin is still on its way.
    static inline const QString StillSendingText = QStringLiteral("the earlier press is still being sent · nothing new sent");

    ChartHost(ChartPanelViewModel& panel, QQuickWindow* window, QObject* parent = nullptr);
    ~ChartHost() override;

    ChartPanelViewModel& Panel() const { return _panel; }

    // Sets the action line's text unchanged.
    void Report(bool ok, const QString& text);
    // A failed line with a link that opens the folder.
    void ReportWithFolder(const QString& text, const QString& folder);
    // The action line's folder link: the folder in the desktop's file browser; false when there is none.
    bool OpenActionFolder();

    // None when the origin is already in flight (said on the action line and in the journal, naming `what`); else
    // the action's outcome, also shown on the action line.
    QCoro::Task<std::optional<ActionOutcome>> RunAction(Action action, QString origin = {}, bool quiet = false, QString what = {});
    // A press that sends nothing says why: on the action line, and in the journal as "<what> not sent: <why>".
    void TellNotSent(const QString& what, const QString& why);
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
    // A card still open is closed first as cancelled; a card that cannot be shown cancels and sends nothing, and so
    // does an action whose origin is still in flight when asked or when it would run (which says so).
    void Confirm(ConfirmRequest request);
    bool ConfirmOpen() const;
    // Accepts the card that is showing; false when none is.
    bool AcceptPendingConfirm();
    ui::ConfirmOverlay* PendingConfirm() const;

    // The action line's wording of an outcome: "OK · ", "CHECK · ", "FAILED · " or nothing for a margin refusal.
    static std::optional<QString> ResultLine(const ActionOutcome& outcome);
    // Asks before deleting every drawing of the main chart; nothing without drawings.
    void ConfirmClearDrawings();

    // -- the panel's charts --
    // The main chart, the grid cells' charts (index order, the panel's cell models beside them) and the correlated
    // chart, as the panel shows them; any may be missing.
    void AttachCharts(charting::ChartControl* main, QList<charting::ChartControl*> cells, charting::ChartControl* corr);
    // The result line's countdown: a result fades 6 s after it is shown, held while hovered, unfolded or a report.
    ui::ToastTimer& ResultTimer() { return *_resultTimer; }
    charting::ChartControl* Chart() const;
    // The focused cell's chart in the grid, else the main chart.
    charting::ChartControl* TargetChart() const;
    // The main chart, the cells' charts, then the correlated chart.
    QList<charting::ChartControl*> AllCharts() const;
    bool GridMode() const;
    // Every chart draws the EMA pair while the panel's EMA flag is on.
    void ApplyEma();
    // On a live chart the legend and the top-left labels keep clear of the one-click strip (or its handle).
    void ApplyOneClickInset();
    // A double click on the main chart opens or closes the correlated chart instead of restoring the grid.
    bool DoubleClickOpensCorrelated = false;
    // Whether the chart panel is on screen (keys of the chart act only then).
    std::function<bool()> PanelVisible;

    // The chart's keys; true when taken. Never from a text box, never while a card is open.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers, bool fromTextBox);
    static std::optional<charting::DrawingKind> ShortcutTool(int key);
    // A drawing edited in its settings: replaced and reported, or reported as gone.
    void ApplyDrawing(charting::ChartControl* chart, const charting::ChartDrawing& updated);

    // -- indicators --
    bool NoPersist = false;
    QString StudiesWordLive = QStringLiteral("INDICATORS");
    std::function<bool()> LegacyEmaOn;
    // Per chart when the chart files have an account scope, else one shared list.
    static bool PerChart();
    struct IndicatorTarget {
        charting::ChartControl* Chart = nullptr;
        QString Symbol;
        QString Slot;
    };
    void BindIndicators(charting::ChartControl* chart, const QString& symbol, const QString& slot, bool force);
    void ReloadIndicators(const QList<IndicatorTarget>& targets);
    std::optional<charting::ActiveIndicator> AddIndicator(charting::IndicatorKind kind, charting::ChartControl* chart = nullptr);
    // False when the indicator is no longer on the chart.
    bool ReplaceIndicator(charting::ChartControl* chart, const charting::ActiveIndicator& old,
                          const charting::ActiveIndicator& replacement);
    void RemoveIndicator(charting::ChartControl* chart, const charting::ActiveIndicator& study);
    void SetStudiesOn(const QList<charting::IndicatorKind>& kinds);
    void SaveIndicators(charting::ChartControl* chart);
    void RefreshStudiesLabel();
    // An indicator edited in its settings: applied and reported, or reported as gone.
    void ApplyIndicator(charting::ChartControl* chart, const charting::ActiveIndicator& study,
                        const charting::ActiveIndicator& updated);
    QString StudiesLabel() const { return _studiesLabel; }
    QString IndicatorCountText() const { return _indicatorCountText; }
    // The indicator's settings over the window; an apply replaces it on that chart. Null when no dialog could open.
    QQuickWindow* OpenIndicatorSettings(const charting::ActiveIndicator& study, charting::ChartControl* chart);
    QQuickWindow* IndicatorDialog() const { return _indicatorDialog; }

    static inline const QString NoLongerOnChart = QStringLiteral("FAILED · no longer on the chart");

    // -- the drawings' dialogs and the panel's drawing bars --
    // Opens the chart settings over the window; set by the window, which owns the charts' look.
    std::function<QQuickWindow*()> OpenChartSettings;
    void ShowChartSettings();
    QQuickWindow* ChartSettingsDialog() const { return _chartSettingsDialog; }
    // The panel's requests and its drawing bars (the style bar "DrawingToolbar", the toolbar "DrawTools" and the
    // object list "ObjectList", found by name under the panel view).
    void AttachPanel(QQuickItem* panelView);
    // A drawing's settings over the window on a tab (0 style, 1 text); OK applies it on that chart. Null when no
    // dialog could open.
    QQuickWindow* OpenDrawingSettings(charting::ChartControl* chart, const charting::ChartDrawing& drawing, int tab = 0);
    QQuickWindow* DrawingDialog() const { return _drawingDialog; }
    // Shows or hides the object list and marks the toolbar's list button to match.
    void ShowObjectList(bool shown);
    bool ObjectListShown() const;
    StyleBarPlacement* StyleBar() const;

signals:
    void BusyChanged();
    void ActionFailed(const QString& text);
    void StudiesChanged(const QList<ondel::charting::ActiveIndicator>& studies);
    void StudiesLabelChanged();
    void CorrelatedToggleRequested();
    void RestoreRequested();
    // The style bar's SEND TO TICKET and PLACE ORDER of a position drawing.
    void PositionToTicketRequested(const ondel::charting::ChartDrawing& drawing);
    void PositionPlaceRequested(const ondel::charting::ChartDrawing& drawing);
    // A drawing's style was saved as its tool's default on the main or the correlated chart.
    void DefaultsChanged(ondel::charting::DrawingKind kind);

private slots:
    void ToggleObjectList();
    void SyncObjectListButton();

private:
    void WireDrawingChart(charting::ChartControl* chart);
    void WireIndicatorChart(charting::ChartControl* chart);
    void BuildCatalogue();
    void OnToolChanged();
    void SyncCrosshair(int fromCell, std::optional<qint64> ms);
    void CommitIndicators(charting::ChartControl* chart, const QList<charting::ActiveIndicator>& list);

    ChartPanelViewModel& _panel;
    QPointer<charting::ChartControl> _main;
    QPointer<charting::ChartControl> _corr;
    QList<QPointer<charting::ChartControl>> _cells;
    std::unique_ptr<ui::ToastTimer> _resultTimer;
    QString _toolHint;
    QHash<charting::ChartControl*, QString> _indicatorKeys;
    QString _studiesLabel;
    QPointer<QQuickWindow> _indicatorDialog;
    QPointer<QQuickWindow> _drawingDialog;
    QPointer<QQuickWindow> _chartSettingsDialog;
    QPointer<QQuickItem> _panelView;
    QPointer<QQuickItem> _styleBar;
    QPointer<QQuickItem> _drawTools;
    QPointer<QQuickItem> _objectList;
    QPointer<StyleBarPlacement> _placement;
    QString _indicatorCountText;
    QPointer<QQuickWindow> _window;
    QSet<QString> _busy;
    QSet<QString> _skipped;
    QPointer<ui::ConfirmOverlay> _confirm;
};

}  // namespace ondel::app
