#pragma once

#include "shared/api/AdminEventStreamClient.h"
#include "shared/api/PriceStreamClient.h"
#include "shared/backoffice/client/BackOfficeClient.h"
#include "shared/backoffice/dealing/LiveBook.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

namespace ondel::backoffice {

// Keeps one LiveBook current for a dealer's screen: a full load of positions, accounts, margin rows and
// symbols, then the staff stream and the price stream opened with the staff session. A position, order,
// account or margin event of an account fetches that account's slice and applies it; an event whose account
// is not known (or a reconnect of the staff stream) loads everything again and merges it; a price tick
// reprices the book. One fetch per account at a time: an event that comes during it is followed by one more.
// Lives on one thread; the streams' signals reach it queued.
class LiveBookFeed : public QObject {
    Q_OBJECT
public:
    explicit LiveBookFeed(BackOfficeClient& office, QObject* parent = nullptr);
    ~LiveBookFeed() override;

    // Loads the book and opens both streams; false (streams closed) when a read of the load failed.
    QCoro::Task<bool> StartAsync();
    void Stop();

    const LiveBook& Book() const { return _book; }
    // The live margin rows at the latest ticks.
    QList<MarginRow> MarginRows() const;
    // The latest raw bid and ask of a symbol (any letter case).
    std::optional<std::pair<double, double>> LastTick(const QString& symbol) const;
    int Loads() const { return _loads; }
    // Ticks of many symbols arrive far more often than a dealer's screen can use: repricing 5,000 positions on
    // every one would take the thread, so reprices are at least RepriceMs apart, from each symbol's newest tick.
    static constexpr int RepriceMs = 50;
    int Repriced() const { return _repriced; }
    QString LastError() const { return _lastError; }

    api::AdminEventStreamClient& StaffStream() { return *_staff; }
    api::PriceStreamClient& PriceStream() { return *_prices; }

    // What an event asks for: the slice of an account, a full load, or nothing (not a book event).
    // The account comes from "accountId", else from the account number ("account", "accountNumber") of a
    // stored account.
    struct Wanted {
        bool Load = false;
        QString AccountId;
        bool operator==(const Wanted&) const = default;
    };
    static Wanted WantedFor(const api::AdminEvent& event, const LiveBook& book);

    void OnStaffEvent(const api::AdminEvent& event);
    void OnTick(const api::PriceTickEvent& tick);

signals:
    // The book changed (a load, a slice or a reprice).
    void Changed();

private:
    QCoro::Task<bool> LoadAsync();
    QCoro::Task<void> RefreshAccountAsync(QString accountId);
    QCoro::Task<void> ReloadAsync();
    LiveBook::TickFor Ticks() const;
    void RepriceNow();
    void OnRepriceSpacingEnded();

    BackOfficeClient& _office;
    LiveBook _book;
    std::unique_ptr<api::AdminEventStreamClient> _staff;
    std::unique_ptr<api::PriceStreamClient> _prices;
    QHash<QString, std::pair<double, double>> _ticks;  // keyed by the upper-cased symbol
    QSet<QString> _fetching;
    QSet<QString> _again;
    bool _loading = false;
    bool _loadAgain = false;
    int _loads = 0;
    int _repriced = 0;
    QTimer _repriceTimer;
    bool _repricePending = false;
    QString _lastError;
    std::stop_source _stop;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ondel::backoffice
