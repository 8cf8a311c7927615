/*
 * Builds each settings window from its QML component, passes it the dialog or view model as an
 * initial property, ties their lifetimes together and shows the window centred over its owner.
 * Hiding a window is what ends it: the visibleChanged handlers report the close and schedule the
 * deletion. The chart settings are the special case, as a running save can outlive their window.
 * Editing a drawing only wires a dialog to its chart and then goes through the general drawing
 * window.
 */
#include "shared_ui/chartsettings/ChartDialogWindows.h"

#include "shared/charting/ChartControl.h"
#include "shared/charting/Indicators.h"
#include "shared/core/DisplayTime.h"
#include "shared_ui/chartsettings/IndicatorSettingsViewModel.h"
#include "shared_ui/DialogHost.h"
#include "shared_ui/TextBoxFocus.h"

#include <QDateTime>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimeZone>

namespace ondel::chartsettings {

QString ChartDialogWindows::TimeAxisNote() {
    const QString mode = core::DisplayTime::Mode();
    if (mode == core::DisplayTime::Utc)
        return QStringLiteral("UTC (server time, fixed)");
    // A mode whose zone is not valid falls back to UTC for the abbreviation. The abbreviation is
    // that of the current moment, so it can change with daylight saving time.
    const QDateTime now = core::DisplayTime::Zone(mode).isValid()
                              ? QDateTime::currentDateTimeUtc().toTimeZone(core::DisplayTime::Zone(mode))
                              : QDateTime::currentDateTimeUtc();
    return core::DisplayTime::ModeLabel(mode) + QStringLiteral(" (") + now.timeZoneAbbreviation() +
           QStringLiteral(") · Settings › Workspace");
}

// Takes over the dialog from the call on, so the caller must not delete it, not even when null
// comes back.
QQuickWindow* ChartDialogWindows::ShowChartSettings(QQmlEngine& engine, QWindow* owner, ChartSettingsDialog* dialog) {
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Ondel/Ui/ChartSettings/ChartSettingsWindow.qml")));
    if (component.isError()) {
        qWarning("chart settings window: %s", qPrintable(component.errorString()));
        dialog->deleteLater();
        return nullptr;
    }
    // The dialog is set during creation, so the window's bindings find it from the start. The
    // object made does not depend on the component, which ends with this function.
    QObject* made = component.createWithInitialProperties({{"dialog", QVariant::fromValue(dialog)}});
    auto* window = qobject_cast<QQuickWindow*>(made);
    if (!window) {
        qWarning("chart settings window: %s", qPrintable(component.errorString()));
        // Something may have been created that is not a window, and it has no other owner;
        // deleting null does nothing.
        delete made;
        dialog->deleteLater();
        return nullptr;
    }
    window->setProperty("timeAxisText", TimeAxisNote());
    ui::DialogFit::Apply(window, 160);
    // These sizes come after DialogFit::Apply so that they have the last word: the window opens at
    // 700 by 620, can't grow wider and has no minimum height.
    window->resize(ChartSettingsDialog::StandardWidth, ChartSettingsDialog::StandardHeight);
    window->setMinimumHeight(0);
    window->setMaximumWidth(ChartSettingsDialog::StandardWidth);
    ui::TextBoxFocus::Attach(window);
    QPointer<QQuickWindow> guard(window);
    QObject::connect(dialog, &ChartSettingsDialog::CloseRequested, window, [guard] {
        if (guard)
            guard->close();
    });
    QObject::connect(window, &QWindow::visibleChanged, dialog, [dialog, guard](bool visible) {
        if (visible)
            return;
        // Must come before the parent change. Without a running save, closed() emits Finished at
        // once, while the guard is still set, so the handler below leaves the dialog alone and it
        // goes with the window instead.
        dialog->closed();
        if (!guard)
            return;
        // A save still running keeps the dialog until its outcome is reported; otherwise it goes with the window.
        if (!dialog->Saving())
            dialog->setParent(guard);
        // Deferred, because this runs inside a signal of the window itself.
        guard->deleteLater();
    });
    // Serves the save that ends after the window is gone: the dialog then has no window to delete
    // it, so it deletes itself.
    QObject::connect(dialog, &ChartSettingsDialog::Finished, dialog, [dialog, guard] {
        if (!guard)
            dialog->deleteLater();
    });
    ui::DialogHost::ShowDialogCentred(window, owner);
    return window;
}

QQuickWindow* ChartDialogWindows::ShowIndicatorSettings(
    QQmlEngine& engine, QWindow* owner, const charting::ActiveIndicator& indicator,
    std::function<void(const charting::ActiveIndicator&)> applied) {
    // Has no parent until the window exists, so the failure path below has to delete it by hand.
    auto* vm = new IndicatorSettingsViewModel(indicator);
    QQmlComponent component(&engine,
                            QUrl(QStringLiteral("qrc:/qt/qml/Ondel/Ui/ChartSettings/IndicatorSettingsWindow.qml")));
    QObject* made = component.isError() ? nullptr
                                        : component.createWithInitialProperties({{"vm", QVariant::fromValue(vm)}});
    auto* window = qobject_cast<QQuickWindow*>(made);
    if (!window) {
        qWarning("indicator settings window: %s", qPrintable(component.errorString()));
        // The created object goes first, as it may still refer to the view model.
        delete made;
        delete vm;
        return nullptr;
    }
    // From here the view model lives and dies with the window.
    vm->setParent(window);
    window->setTitle(charting::Indicators::Name(indicator.Kind) + QStringLiteral(" settings"));
    QObject::connect(vm, &IndicatorSettingsViewModel::Applied, window,
                     [applied = std::move(applied)](const charting::ActiveIndicator& edited) {
                         if (applied)
                             applied(edited);
                     });
    ui::DialogFit::Apply(window, 160);
    ui::TextBoxFocus::Attach(window);
    QPointer<QQuickWindow> guard(window);
    QObject::connect(window, &QWindow::visibleChanged, window, [guard](bool visible) {
        if (!visible && guard)
            guard->deleteLater();
    });
    ui::DialogHost::ShowDialogCentred(window, owner);
    return window;
}

QQuickWindow* ChartDialogWindows::ShowDrawingSettings(QQmlEngine& engine, QWindow* owner, DrawingSettingsDialog* dialog,
                                                     int tab) {
    QQmlComponent component(&engine,
                            QUrl(QStringLiteral("qrc:/qt/qml/Ondel/Ui/ChartSettings/DrawingSettingsWindow.qml")));
    QObject* made = component.isError()
                        ? nullptr
                        : component.createWithInitialProperties({{"dialog", QVariant::fromValue(dialog)}});
    auto* window = qobject_cast<QQuickWindow*>(made);
    if (!window) {
        qWarning("drawing settings window: %s", qPrintable(component.errorString()));
        delete made;
        dialog->deleteLater();
        return nullptr;
    }
    dialog->setParent(window);
    // Chosen before the window is shown; 0 or less keeps the tab the dialog already has.
    if (tab > 0)
        dialog->selectTab(tab);
    ui::DialogFit::Apply(window, 160);
    ui::TextBoxFocus::Attach(window);
    QPointer<QQuickWindow> guard(window);
    // Connected before the window is shown below, so that its appearing reaches opened().
    QObject::connect(window, &QWindow::visibleChanged, dialog, [dialog, guard](bool visible) {
        if (visible) {
            dialog->opened();
            return;
        }
        dialog->closed();
        if (guard)
            guard->deleteLater();
    });
    ui::DialogHost::ShowDialogCentred(window, owner);
    return window;
}

QQuickWindow* ChartDialogWindows::EditDrawing(QQmlEngine& engine, QWindow* owner, charting::ChartControl& chart,
                                             const charting::ChartDrawing& drawing, int tab,
                                             std::function<void(const charting::ChartDrawing&)> applied) {
    // No cleanup is needed here: ShowDrawingSettings parents the dialog to its window or, if that
    // fails, deletes it.
    auto* dialog = new DrawingSettingsDialog(drawing);
    QPointer<charting::ChartControl> target(&chart);
    // The chart as context ends this connection when the chart is destroyed. An empty value is
    // passed on as it is.
    QObject::connect(dialog, &DrawingSettingsDialog::Preview, &chart,
                     [target](const std::optional<charting::ChartDrawing>& d) {
                         if (target)
                             target->SetEditPreview(d);
                     });
    QObject::connect(dialog, &DrawingSettingsDialog::Applied, &chart,
                     [target, applied = std::move(applied)](const charting::ChartDrawing& d) {
                         // A given callback replaces the chart's own update; the chart is not
                         // changed here as well.
                         if (applied)
                             applied(d);
                         else if (target)
                             target->ReplaceDrawing(d);
                     });
    // The template hooks are plain functions that no connection ends, so the pointer check is what
    // protects them when the window outlives the chart. Without a chart there is no saved style to
    // return.
    dialog->GetTemplate = [target](charting::DrawingKind kind) {
        return target ? target->DefaultFor(kind) : std::nullopt;
    };
    dialog->SaveTemplate = [target](charting::DrawingKind kind, const charting::DrawingDefaults& d) {
        if (target)
            target->SetDefault(kind, d);
    };
    // Comes last, since the window may use the connections and hooks as soon as it is shown.
    return ShowDrawingSettings(engine, owner, dialog, tab);
}

}  // namespace ondel::chartsettings
