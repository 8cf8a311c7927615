#pragma once

#include "app/services/ServiceConcern.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <stop_token>
#include <utility>

namespace ondel::app {

class MwLiveRowViewModel;
class DayLevels;
class CalendarFeed;
class StatusProbes;

// Watchlist, ticker tape, economic calendar, ping, avatar and broker label, and price alerts.
class MarketSide : public QObject, public ServiceConcern {
    Q_OBJECT
public:
    MarketSide(ServiceState& state, MarketDataService& service);
    ~MarketSide() override;

    // -- day levels and tape, calendar, ping / avatar / broker label: parts of their own --
    DayLevels& Days() { return *_days; }
    CalendarFeed& EcoCalendar() { return *_calendar; }
    StatusProbes& Probes() { return *_probes; }
    // -- end parts --

    // -- watchlist --
    QCoro::Task<void> LoadWatchlistAsync(std::stop_token ct = {});
    QCoro::Task<std::pair<QString, bool>> AddToWatchlistAsync(QString name, std::stop_token ct = {});
    QCoro::Task<std::pair<QString, bool>> RemoveFromWatchlistAsync(QString name, std::stop_token ct = {});
    // Reloads a watchlist whose last load failed; the prices refresh calls it.
    void RetryFailedWatchlist();
    QCoro::Task<void> SaveCollapsedAsync(QStringList titles);
    const QStringList& Watchlist() const { return _watchlist; }
    const QStringList& GridCandidates() const { return _gridCandidates; }
    const QSet<QString>& CollapsedCategories() const { return _collapsedCategories; }
    QString WatchlistStatus() const { return _watchlistStatus; }
    bool WatchlistFailed() const { return _watchlistFailed; }
    // Rebuilds the market watch's groups from the watchlist; rows of symbols still listed are kept.
    void BuildWatchGroups();
    // The market-watch row of an upper-cased symbol, or none.
    MwLiveRowViewModel* WatchRow(const QString& key) const;
    // The description of a symbol ("Euro vs US Dollar", or the instrument's name).
    QString DescribeSymbol(const QString& symbol) const;
    // What the add-symbol popup offers: the listed symbols not in the watchlist, in server order, with descriptions.
    QList<std::pair<QString, QString>> AddCandidates() const;
    // One tick into the symbol's market-watch row, with the account's markups.
    void WatchTick(MwLiveRowViewModel& row, const QString& symbol, double bid, double ask);
    // The rows the market watch shows now, indexed again (after its groups were replaced).
    void IndexWatchRows();

signals:
    void WatchlistChanged();

private:
    QCoro::Task<std::pair<QString, bool>> ChangeWatchlistAsync(QString name, bool add, std::stop_token ct);
    void RebuildGridCandidates();

    QStringList _watchlist;
    QStringList _gridCandidates;
    QSet<QString> _collapsedCategories;  // upper-cased titles
    QString _watchlistStatus;
    bool _watchlistFailed = false;
    bool _retryRunning = false;
    bool _collapseHooked = false;
    QHash<QString, QPointer<MwLiveRowViewModel>> _rowsByKey;  // by upper-cased symbol
    std::unique_ptr<DayLevels> _days;
    std::unique_ptr<CalendarFeed> _calendar;
    std::unique_ptr<StatusProbes> _probes;
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace ondel::app
