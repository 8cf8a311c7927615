#pragma once

#include "shared/charting/ChartVisualSettings.h"
#include "shared_ui/chartsettings/ChartSettingsViewModel.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace ondel::chartsettings {

// The chart settings dialog's flow: one preview per burst of valid edits, the save, and the revert on a close
// without a successful save. It never touches a chart: its opener acts on Preview, Saved and Reverted.
class ChartSettingsDialog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the chart panel")
    Q_PROPERTY(ondel::chartsettings::ChartSettingsViewModel* vm READ Vm CONSTANT FINAL)
    Q_PROPERTY(bool saving READ Saving NOTIFY SavingChanged FINAL)

public:
    static constexpr int StandardWidth = 700;
    static constexpr int StandardHeight = 620;

    // Null on success, else the reason the save failed.
    using SaveOperation = std::function<QCoro::Task<std::optional<QString>>(charting::ChartVisualSettings)>;
    // Where a save's outcome goes when it ends after the window closed (the chart panel's action line).
    using LateOutcome = std::function<void(const QString&)>;

    ChartSettingsDialog(SaveOperation save, charting::ChartVisualSettings current, LateOutcome late = {},
                        QObject* parent = nullptr);

    ChartSettingsViewModel* Vm() const { return _vm; }
    int PreviewCount() const { return _previewCount; }
    bool Saving() const { return _saving; }
    bool IsClosed() const { return _closed; }

    // Starts the save; ignored while one runs.
    Q_INVOKABLE void save();
    // Every way the window closes ends here, once.
    Q_INVOKABLE void closed();

signals:
    void Preview(const charting::ChartVisualSettings& settings);
    void Saved(const charting::ChartVisualSettings& settings);
    void Reverted();
    // The window should close (after a successful save).
    void CloseRequested();
    void SavingChanged();
    // Closed and no save running: the opener may drop the dialog.
    void Finished();

private:
    void QueuePreview();
    void SendPreview();
    QCoro::Task<void> SaveAsync();
    void SetSaving(bool saving);

    SaveOperation _save;
    charting::ChartVisualSettings _current;
    LateOutcome _late;
    ChartSettingsViewModel* _vm;
    bool _saved = false;
    bool _previewed = false;
    bool _previewQueued = false;
    bool _saving = false;
    bool _closed = false;
    int _previewCount = 0;
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace ondel::chartsettings
