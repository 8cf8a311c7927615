#pragma once

#include "app/services/ServiceConcern.h"

#include "shared/client/ShellCache.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

namespace ondel::app {

// The last known market state: captured while live and saved per host, shown in the signed-out shell,
// and handed over to the live session as seed quotes when going live.
class ShellCapture : public ServiceConcern {
public:
    static constexpr qint64 ShellCacheEveryMs = 5 * 60 * 1000;

    using ServiceConcern::ServiceConcern;
    ~ShellCapture() override;

    // None while not live, without a host, while a last-known picture is shown, or while the feed is stale.
    std::optional<client::ShellSnapshot> CaptureShell() const;
    // At window close and when leaving the account: captures and saves now, on this thread.
    bool SaveShellCache();
    // Once a second while live: at most every 5 minutes a capture is saved on a worker thread.
    void MaybeSaveShellCache(const QDateTime& nowUtc);
    // Going live: the first background save comes about a minute later, once the picture has filled in.
    void FirstSaveAfterAMinute(const QDateTime& nowUtc) { _shellCacheAt = nowUtc.addMSecs(60'000 - ShellCacheEveryMs); }
    // The signed-out shell shows the host's last known prices; false when there is nothing to show.
    bool ShowLastKnown(const QString& host);
    // The shown picture's charts, on the chart slots there are; again when the window attaches its charts later.
    void ShowLastKnownCharts();
    // Going live: cached quotes become seeds, the last-known marks go.
    void ClearLastKnown();
    bool ShowsLastKnown() const { return _lastKnown.has_value(); }
    bool ShellCacheWritable() const { return true; }
    QString ShellCacheDir() const;
    // Background saves started and not finished yet.
    int SavesRunning() const { return _running->load(); }

private:
    // What the trader chose (the chart shown, collapsed groups) and the charts' candles, into a picture.
    void TakeChoices(client::ShellSnapshot& snap) const;
    // While prices are stale: the saved picture with the trader's choices since, its prices as they were.
    std::optional<client::ShellSnapshot> ChoicesOverSaved() const;

    std::optional<client::ShellSnapshot> _lastKnown;
    std::optional<QDateTime> _shellCacheAt;
    std::shared_ptr<std::atomic<int>> _running = std::make_shared<std::atomic<int>>(0);
};

}  // namespace ondel::app
