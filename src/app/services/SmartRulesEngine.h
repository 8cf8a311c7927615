#pragma once

#include "app/services/ServiceConcern.h"
#include "shared/api/records/PositionInfo.h"
#include "shared/trading/smartrules/SmartRuleBackoff.h"
#include "shared/trading/smartrules/SmartRules.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace ondel::app {

// Smart rules evaluated on every applied tick: keeps the armed rules of the account's positions, sends what
// the rules decide through the service's own trade operations, backs off after failures, and keeps per
// position what already fired in a file, so that a restart never fires a rule twice.
class SmartRulesEngine : public QObject, public ServiceConcern {
    Q_OBJECT
public:
    struct Entry {
        trading::SmartRules::Config Config;
        trading::SmartRules::State State;
        bool Busy = false;
        int Fired = 0;
        QString LastAction;
        qint64 ArmedAtMs = 0;
        // Its saved markers could not be read: no rule acts until the history has told what already fired.
        bool MarkersUnread = false;
        qint64 HistoryTriedAtMs = 0;
    };

    // How soon a failed read of the history is tried again for a position whose markers could not be read.
    static constexpr qint64 HistoryRetryMs = 5000;

    SmartRulesEngine(ServiceState& state, MarketDataService& service);

    // The account's marker file (beside the settings) replaces the held entries; going live calls it.
    void UseAccount(const QString& server, const QString& account);
    std::optional<Entry> Get(const QString& positionId) const;
    void Arm(const api::PositionInfo& position, const trading::SmartRules::Config& config);
    void Disarm(const QString& positionId);
    static QString Describe(const trading::SmartRules::Config& config, int digits);
    void SetStmEnabled(bool enabled);
    int ArmedRules() const;
    int ArmedPositions() const;
    const QHash<QString, Entry>& Entries() const { return _entries; }
    void OnPositionsRefreshed(const QList<api::PositionInfo>& positions);
    void OnTick(const QString& symbol, double bid, double ask);
    bool IsPaused() const { return _paused; }
    QString LastSaveError() const { return _lastSaveError; }
    QString Path() const { return _path; }

signals:
    void Changed();
    void ActionExecuted(const QString& positionId, const QString& rule, const QString& reason, bool success,
                        const QString& message);

private:
    QCoro::Task<void> ExecuteAsync(QString id, QList<trading::SmartRules::Action> actions);
    QCoro::Task<void> ReadHistoryFirstAsync(QString id);
    void LoadMarkers(const QString& path, bool legacy);
    void SaveMarkers();
    void Reconcile(const api::PositionInfo& position, Entry& entry) const;
    trading::SmartRules::Snapshot SnapshotOf(const api::PositionInfo& position, double bid, double ask) const;
    QString ShortName(const QString& positionId) const;
    void Journal(const QString& source, const QString& message);

    QHash<QString, Entry> _entries;
    QString _path;
    quint32 _entriesGen = 0;   // moves on whenever the entries of another account replace the held ones
    bool _noneKnown = false;   // the marker file could not be read at all: any open position may have markers
    trading::SmartRuleBackoff _backoff;
    QString _lastSaveError;
    bool _paused = true;
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace ondel::app
