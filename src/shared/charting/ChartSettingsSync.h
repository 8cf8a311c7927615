#pragma once

#include "shared/api/ApiResult.h"
#include "shared/api/PlainError.h"
#include "shared/charting/ChartVisualSettings.h"
#include "shared/io/Json.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <stop_token>

namespace ondel::api {
class ApiClient;
}

namespace ondel::charting {

// Writes changed chart settings to the server without losing changes made elsewhere: until the server's
// copy has been read in this sign-in, a save reads it first and merges key by key. Saves of one object
// run one after another and the newest wins: a save overtaken by a newer one while it waited sends nothing
// and answers with the outcome of the newest.
class ChartSettingsSync : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        bool Ok = false;
        QString Error;
        std::shared_ptr<const ChartVisualSettings> Saved;   // the settings exactly as sent; null unless Ok
        bool operator==(const Outcome&) const = default;
    };

    // A null settings value means the answer carried no document.
    using Read = std::function<QCoro::Task<api::ApiResult<std::shared_ptr<ChartVisualSettings>>>(std::stop_token)>;
    using Write = std::function<QCoro::Task<api::ApiResult<io::JsonElement>>(const ChartVisualSettings&, std::stop_token)>;

    // The user reads it as it is: the plain-error mapping keeps it and words only the cause in brackets.
    static inline const QString& ReadFailedText = api::PlainError::ChartSettingsUnread;

    explicit ChartSettingsSync(QObject* parent = nullptr) : QObject(parent) {}

    bool Loaded = false;
    void MarkLoaded() { Loaded = true; }
    void Reset() { Loaded = false; }

    // Cancellation and failures of the two operations end the task with that failure.
    QCoro::Task<Outcome> SaveAsync(ChartVisualSettings baseline, ChartVisualSettings current, Read read, Write write,
                                   std::stop_token cancel = {});

    static ChartVisualSettings MergeChanges(const ChartVisualSettings& baseline, const ChartVisualSettings& local,
                                            const ChartVisualSettings& remote);
    static io::JsonElement ToJson(const ChartVisualSettings& settings);

    // The two operations over the server client.
    static Read ReadFrom(api::ApiClient* api);
    static Write WriteTo(api::ApiClient* api);

signals:
    void SaveFinished();

private:
    quint64 _requested = 0;
    quint64 _done = 0;
    bool _busy = false;
    Outcome _last;
    // A save whose answer comes after this object is gone leaves it alone.
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace ondel::charting
