#include "app/viewmodels/SettingsViewModel.h"

#include "app/app/PerfMonitor.h"
#include "shared/charting/PositionGrouping.h"
#include "shared/client/BrandStore.h"
#include "shared/client/ClientIdentity.h"
#include "shared/client/CrashGuard.h"
#include "shared/client/UpdateService.h"
#include "shared/core/DisplayTime.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVersionNumber>

#include <cmath>

namespace ondel::app {

SettingsViewModel::SettingsViewModel(SettingsService* service, QObject* parent) : QObject(parent), _service(service) {
    if (_service)
        Load();
    _snapshot = Snapshot();
}

void SettingsViewModel::Load() {
    const auto& s = _service->Settings();
    _confirmTicketOrders = s.ConfirmTicketOrders;
    _confirmChartOrders = s.ConfirmChartOrders;
    _confirmSlTpDrag = s.ConfirmSlTpDrag;
    _confirmAlerts = s.ConfirmAlerts;
    _crosshairSync = s.CrosshairSync;
    const auto visual = _service->Visual();
    _oneClickDefault = visual.OneClickDefault;
    _soundsEnabled = visual.SoundsEnabled;
    _slTpTagPnlAlways = visual.SlTpTagPnlAlways;
    _positionLines = charting::PositionGrouping::Normalize(s.PositionLines);
    _showBidAskLine = s.ShowBidAskLine;
    _timeZone = core::DisplayTime::Normalize(s.TimeZone);
    _softwareRendering = s.SoftwareRendering;
    _diagnostics = s.Diagnostics;
    _soundVolume = s.SoundVolume;
    _status = _service->IsLive() ? QString() : NotLive;
}

void SettingsViewModel::SetTab(const QString& tab) {
    if (_tab == tab)
        return;
    _tab = tab;
    emit TabChanged();
}

QString SettingsViewModel::AboutVersion() const {
    const auto& brand = client::ClientIdentity::Current();
    if (brand && !brand->Version.isEmpty())
        return brand->Version;
    const auto v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    return v.isNull() ? QString() : QStringLiteral("%1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}

QString SettingsViewModel::AboutBuild() const { return client::ClientIdentity::BuildId(); }

QString SettingsViewModel::UninstallTitle() const {
    return QStringLiteral("Remove ") + client::ClientIdentity::ProductTitle(QStringLiteral("Vurize")) +
           QStringLiteral(" from this computer.");
}

QString SettingsViewModel::Snapshot() const {
    auto b = [](bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); };
    return QStringList{b(_confirmTicketOrders), b(_confirmChartOrders), b(_confirmSlTpDrag), b(_confirmAlerts),
                       b(_oneClickDefault),     b(_crosshairSync),      b(_soundsEnabled),   b(_slTpTagPnlAlways),
                       b(_softwareRendering),   QString::number(_soundVolume), b(_diagnostics), _positionLines,
                       b(_showBidAskLine),      _timeZone,              b(_resetGridPending), b(_resetPanelsPending)}
        .join(QLatin1Char('|'));
}

void SettingsViewModel::SetStatus(const QString& status) {
    if (_status == status)
        return;
    _status = status;
    emit StatusChanged();
}

void SettingsViewModel::SetSaving(bool saving) {
    if (_saving == saving)
        return;
    _saving = saving;
    emit SavingChanged();
}

void SettingsViewModel::resetPanels() {
    _resetPanelsPending = true;
    SetStatus(QStringLiteral("Every panel goes back to its default size when you press SAVE."));
    emit ValuesChanged();
}

void SettingsViewModel::resetGrid() {
    _resetGridPending = true;
    SetStatus(QStringLiteral("The 2×2 grid goes back to the default symbols when you press SAVE."));
    emit ValuesChanged();
}

void SettingsViewModel::save() { SaveAsync(); }

QCoro::Task<ActionOutcome> SettingsViewModel::SaveAsync() {
    // One SAVE at a time: a second press while the server step runs would write the same values twice.
    if (!_service || _saving)
        co_return ActionOutcome{false, _status};
    auto& s = _service->Settings();
    s.ConfirmTicketOrders = _confirmTicketOrders;
    s.ConfirmChartOrders = _confirmChartOrders;
    s.ConfirmSlTpDrag = _confirmSlTpDrag;
    s.ConfirmAlerts = _confirmAlerts;
    s.CrosshairSync = _crosshairSync;
    if (_resetGridPending) {
        _service->ResetGridSymbols();
        _resetGridPending = false;
    }
    s.PositionLines = charting::PositionGrouping::Normalize(_positionLines);
    s.ShowBidAskLine = _showBidAskLine;
    _timeZone = core::DisplayTime::Normalize(_timeZone);
    s.TimeZone = _timeZone;
    core::DisplayTime::SetMode(_timeZone);
    s.SlTpTagPnlAlways = _slTpTagPnlAlways;
    s.SoftwareRendering = _softwareRendering;
    s.SoundVolume = int(std::nearbyint(_soundVolume));  // halves to the even neighbour
    if (_diagnostics != s.Diagnostics)
        PerfMonitor::SetDiagnostics(s, _diagnostics);
    if (_resetPanelsPending) {
        s.LayoutLeftWidth = s.LayoutRightWidth = s.LayoutBottomHeight = 0;
        s.LayoutLeftBottomHeight = s.LayoutStmHeight = s.LayoutRightBottomHeight = 0;
        _resetPanelsPending = false;
        emit ResetPanelsRequested();
    }
    _service->SaveSettings();
    _service->ApplySoundVolume();
    const auto current = _service->Visual();
    _service->ApplyVisual(current);
    QString message = Saved;

    auto edited = _service->Visual().Clone();
    edited.OneClickDefault = _oneClickDefault;
    edited.SoundsEnabled = _soundsEnabled;
    edited.SlTpTagPnlAlways = _slTpTagPnlAlways;
    edited.SlTpTagPnlAlwaysStored = _slTpTagPnlAlways;
    const auto held = _service->Visual();
    const bool differs = edited.OneClickDefault != held.OneClickDefault || edited.SoundsEnabled != held.SoundsEnabled ||
                         edited.SlTpTagPnlAlways != held.SlTpTagPnlAlways;
    if (_service->IsLive() && differs) {
        SetSaving(true);
        SetStatus(message + QStringLiteral(" · saving…"));
        // The card (and this view model with it) may close while the server stores the preferences.
        QPointer<SettingsViewModel> self(this);
        ActionOutcome stored;
        try {
            stored = co_await _service->SaveAccountPrefsAsync(edited);
        } catch (const std::exception& e) {
            stored = {false, QString::fromUtf8(e.what())};
        }
        if (!self)
            co_return ActionOutcome{false, QString()};
        SetSaving(false);
        if (!stored.Ok) {
            message += QStringLiteral(" · server FAILED: ") + stored.Text;
            SetStatus(message);
            emit ValuesChanged();
            co_return ActionOutcome{false, message};
        }
        message += QStringLiteral(" · server ") + stored.Text;
    }
    SetStatus(message);
    emit ValuesChanged();
    emit CloseRequested();
    co_return ActionOutcome{true, message};
}

void SettingsViewModel::SetUpdate(const QString& text, bool checking, bool ready) {
    if (_updateCheckText == text && _updateChecking == checking && _updateReady == ready)
        return;
    _updateCheckText = text;
    _updateChecking = checking;
    _updateReady = ready;
    emit UpdateChanged();
}

void SettingsViewModel::SetUpdater(client::UpdateService* updater) {
    if (_updater)
        disconnect(_updater, nullptr, this, nullptr);
    _updater = updater;
    if (!_updater)
        return;
    // The service reports from its worker threads: the display follows on this thread.
    connect(_updater, &client::IUpdateDriver::Changed, this, &SettingsViewModel::ShowUpdaterPhase, Qt::QueuedConnection);
    if (_updater->Phase() != client::UpdateService::UpdatePhase::Idle)
        ShowUpdaterPhase();
    else if (_updater->ReadyToApply())
        SetUpdate(QStringLiteral("Ready to restart · v") + _updater->AvailableVersion(), _updateChecking, true);
}

void SettingsViewModel::ShowUpdaterPhase() {
    if (!_updater)
        return;
    const QString text = _updater->PhaseText(AboutVersion());
    if (text.isEmpty())
        return;
    using Phase = client::UpdateService::UpdatePhase;
    const Phase phase = _updater->Phase();
    SetUpdate(text, phase == Phase::Checking || phase == Phase::Downloading, phase == Phase::Ready || _updater->ReadyToApply());
}

QCoro::Task<> SettingsViewModel::CheckForUpdatesAsync() {
    if (!_updater)
        co_return;
    using Phase = client::UpdateService::UpdatePhase;
    const Phase phase = _updater->Phase();
    if (phase == Phase::Checking || phase == Phase::Downloading) {
        // A check runs already: show how far it got, start nothing.
        ShowUpdaterPhase();
        co_return;
    }
    SetUpdate(QStringLiteral("Checking…"), true, false);
    QPointer<SettingsViewModel> self = this;
    const auto outcome = co_await _updater->CheckNowAsync();
    if (!self)
        co_return;
    if (outcome == client::UpdateService::CheckOutcome::Unavailable) {
        SetUpdate(QStringLiteral("Updates work in an installed copy only"), false, _updateReady);
        co_return;
    }
    ShowUpdaterPhase();
    SetUpdate(_updateCheckText, false, _updateReady);
}

void SettingsViewModel::updateNow() {
    if (_updater && _updater->ReadyToApply())
        emit UpdateNowRequested();
}

void SettingsViewModel::uninstall(bool deleteData) {
    const auto [started, text] = client::BrandStore::StartUninstall(deleteData);
    if (started) {
        client::CrashGuard::MarkUserClose();
        QCoreApplication::exit(0);
        return;
    }
    _uninstallError = text;
    emit UninstallErrorChanged();
}

}  // namespace ondel::app
