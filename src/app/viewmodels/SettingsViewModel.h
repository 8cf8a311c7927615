#pragma once

#include "app/viewmodels/DialogServices.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ondel::client {
class UpdateService;
}

namespace ondel::app {

// The settings card's state and its SAVE: edits live here until SAVE writes and applies them.
class SettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    Q_PROPERTY(QString tab READ Tab WRITE SetTab NOTIFY TabChanged FINAL)
    Q_PROPERTY(bool isTrading READ IsTrading NOTIFY TabChanged FINAL)
    Q_PROPERTY(bool isChart READ IsChart NOTIFY TabChanged FINAL)
    Q_PROPERTY(bool isNotifications READ IsNotifications NOTIFY TabChanged FINAL)
    Q_PROPERTY(bool isWorkspace READ IsWorkspace NOTIFY TabChanged FINAL)
    Q_PROPERTY(QString aboutVersion READ AboutVersion CONSTANT FINAL)
    Q_PROPERTY(QString aboutBuild READ AboutBuild CONSTANT FINAL)
    Q_PROPERTY(bool confirmTicketOrders MEMBER _confirmTicketOrders NOTIFY ValuesChanged FINAL)
    Q_PROPERTY(bool confirmChartOrders MEMBER _confirmChartOrders NOTIFY ValuesChanged FINAL)
    Q_PROPERTY(bool confirmSlTpDrag MEMBER _confirmSlTpDrag NOTIFY ValuesChanged FINAL)
    Q_PROPERTY(bool confirmAlerts MEMBER _confirmAlerts NOTIFY ValuesChanged FINAL)
    Q_PROPERTY(bool oneClickDefault MEMBER _oneClickDefault NOTIFY ValuesChanged FINAL)
    Q_PROPERTY(bool soundsEnabled MEMBER _soundsEnabled NOTIFY ValuesChanged FINAL)
    Q_PROPERTY(bool softwareRendering MEMBER _softwareRendering NOTIFY ValuesChanged FINAL)
    Q_PROPERTY(bool diagnostics MEMBER _diagnostics NOTIFY ValuesChanged FINAL)
    Q_PROPERTY(double soundVolume MEMBER _soundVolume NOTIFY ValuesChanged FINAL)
    Q_PROPERTY(QString timeZone MEMBER _timeZone NOTIFY ValuesChanged FINAL)
    Q_PROPERTY(QString status READ Status NOTIFY StatusChanged FINAL)
    Q_PROPERTY(bool saving READ Saving NOTIFY SavingChanged FINAL)
    Q_PROPERTY(bool dirty READ IsDirty NOTIFY ValuesChanged FINAL)
    Q_PROPERTY(QString uninstallTitle READ UninstallTitle CONSTANT FINAL)
    Q_PROPERTY(QString uninstallError READ UninstallError NOTIFY UninstallErrorChanged FINAL)
    Q_PROPERTY(QString updateCheckText READ UpdateCheckText NOTIFY UpdateChanged FINAL)
    Q_PROPERTY(bool updateChecking READ UpdateChecking NOTIFY UpdateChanged FINAL)
    Q_PROPERTY(bool updateReady READ UpdateReady NOTIFY UpdateChanged FINAL)
    Q_PROPERTY(double updateCheckOpacity READ UpdateCheckOpacity NOTIFY UpdateChanged FINAL)
public:
    static inline const QString NotLive = QStringLiteral("Not signed in: server settings unavailable.");
    static inline const QString Saved = QStringLiteral("settings.json saved");

    explicit SettingsViewModel(SettingsService* service = nullptr, QObject* parent = nullptr);

    QString Tab() const { return _tab; }
    void SetTab(const QString& tab);
    bool IsTrading() const { return _tab == QLatin1String("Trading"); }
    bool IsChart() const { return _tab == QLatin1String("Chart"); }
    bool IsNotifications() const { return _tab == QLatin1String("Notifications"); }
    bool IsWorkspace() const { return _tab == QLatin1String("Workspace"); }
    QString AboutVersion() const;
    QString AboutBuild() const;
    QString Status() const { return _status; }
    bool Saving() const { return _saving; }
    QString UninstallTitle() const;
    QString UninstallError() const { return _uninstallError; }

    // The window's update service, or none; the card shows its state as it changes.
    void SetUpdater(client::UpdateService* updater);
    QString UpdateCheckText() const { return _updateCheckText; }
    bool UpdateChecking() const { return _updateChecking; }
    bool UpdateReady() const { return _updateReady; }
    double UpdateCheckOpacity() const { return _updateChecking ? 0.5 : 1.0; }

    // The change check: the card's values joined, compared with those taken at opening.
    QString Snapshot() const;
    bool IsDirty() const { return Snapshot() != _snapshot; }

    Q_INVOKABLE void resetPanels();
    Q_INVOKABLE void resetGrid();
    Q_INVOKABLE void save();
    Q_INVOKABLE void uninstall(bool deleteData);
    Q_INVOKABLE void checkForUpdates() { CheckForUpdatesAsync(); }
    // UPDATE NOW: only a release that is ready to apply asks the window to install it.
    Q_INVOKABLE void updateNow();
    QCoro::Task<> CheckForUpdatesAsync();
    // SAVE: (final message, whether the card may close). A SAVE while one runs is refused.
    QCoro::Task<ActionOutcome> SaveAsync();

signals:
    void TabChanged();
    void ValuesChanged();
    void StatusChanged();
    void SavingChanged();
    void UninstallErrorChanged();
    void ResetPanelsRequested();
    void UpdateNowRequested();
    void UpdateChanged();
    // The save is done and the card closes without asking.
    void CloseRequested();

private:
    void Load();
    void SetStatus(const QString& status);
    void SetSaving(bool saving);
    void ShowUpdaterPhase();
    void SetUpdate(const QString& text, bool checking, bool ready);

    SettingsService* _service;
    QString _tab = QStringLiteral("Trading");
    bool _confirmTicketOrders = true;
    bool _confirmChartOrders = true;
    bool _confirmSlTpDrag = true;
    bool _confirmAlerts = true;
    bool _oneClickDefault = false;
    bool _crosshairSync = true;
    bool _soundsEnabled = true;
    bool _slTpTagPnlAlways = false;
    bool _softwareRendering = false;
    double _soundVolume = 100;
    bool _diagnostics = false;
    QString _positionLines = QStringLiteral("Each");
    bool _showBidAskLine = false;
    QString _timeZone = QStringLiteral("UTC");
    bool _resetGridPending = false;
    bool _resetPanelsPending = false;
    QString _status;
    bool _saving = false;
    QString _snapshot;
    QString _uninstallError;
    QPointer<client::UpdateService> _updater;
    QString _updateCheckText;
    bool _updateChecking = false;
    bool _updateReady = false;
};

}  // namespace ondel::app
