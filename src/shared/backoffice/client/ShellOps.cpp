/*
 * Serves the frame around the manage screens: shell info, dashboard, menu badges, search and
 * notifications. Reads build a path, escape whatever the user supplied and hand the answer to a
 * parser. The two notification writes go through Send with a one-field body. Nothing is kept here
 * between calls.
 */
#include "shared/backoffice/client/BackOfficeClient.h"
#include "shared/backoffice/client/ManageAnswers.h"

namespace ondel::backoffice {

using api::ApiClient;
using api::JsonBody;

namespace {
const QString NotificationsPath = QStringLiteral("/api/manage/notifications");
// Ends in an open query, so the scope must be appended first and further parameters start with
// "&".
const QString DashboardPath = QStringLiteral("/api/manage/dashboard?scope=");
}

BackOfficeClient::Task<ShellInfo> BackOfficeClient::FetchShellInfoAsync(std::stop_token cancel) {
    const QString path = QStringLiteral("/api/manage/shell-info");
    const Result<Json> r = co_await Get(path, cancel);
    co_return Record<ShellInfo>(r, path, &ShellInfo::FromJson);
}

// The scope is lowercased before escaping, so "Live" and "live" ask for the same path.
BackOfficeClient::Task<DashboardInfo> BackOfficeClient::FetchDashboardAsync(QString scope, std::stop_token cancel) {
    const Result<Json> r = co_await Get(DashboardPath + ApiClient::Escape(scope.toLower()), cancel);
    co_return ManageAnswers::Dashboard(r);
}

BackOfficeClient::Task<DashboardInfo> BackOfficeClient::FetchDashboardAsync(QString scope, QString range, QString from,
                                                                            QString to, std::stop_token cancel) {
    QString path = DashboardPath + ApiClient::Escape(scope.toLower());
    // A custom period needs both ends and then wins over the named range. With only one end given,
    // that end is dropped and the range is used: from set, to empty and range "7d" yields
    // "&range=7D". With no range either, the path carries the scope alone.
    if (!from.isEmpty() && !to.isEmpty())
        path += QStringLiteral("&from=") + ApiClient::Escape(from) + QStringLiteral("&to=") + ApiClient::Escape(to);
    else if (!range.isEmpty())
        path += QStringLiteral("&range=") + ApiClient::Escape(range.toUpper());
    const Result<Json> r = co_await Get(path, cancel);
    co_return ManageAnswers::Dashboard(r);
}

BackOfficeClient::Task<NavBadgeCounts> BackOfficeClient::FetchNavBadgesAsync(std::stop_token cancel) {
    const Result<Json> r = co_await Get(NavBadgesPath, cancel);
    co_return Record<NavBadgeCounts>(r, NavBadgesPath, &NavBadgeCounts::FromJson, true);
}

BackOfficeClient::Task<QList<SearchHit>> BackOfficeClient::ManageSearchAsync(QString query, std::stop_token cancel) {
    // Outer spaces are trimmed before escaping, so " smith " searches for "smith". An empty query
    // is still sent, as "q=" with nothing after it.
    const Result<Json> r = co_await Get(QStringLiteral("/api/manage/search?q=") + ApiClient::Escape(query.trimmed()), cancel);
    co_return ManageAnswers::Search(r);
}

BackOfficeClient::Task<QList<ManageNotification>> BackOfficeClient::FetchNotificationsAsync(std::stop_token cancel) {
    co_return co_await _api.ListAsync<ManageNotification>(NotificationsPath, &ManageNotification::FromJson, cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::MarkNotificationReadAsync(QString notificationId,
                                                                                    std::stop_token cancel) {
    // The body is a named local moved into Send, so it must not be read after that call.
    JsonBody::Object body{{"read", true}};
    co_return co_await Send({C::NotificationUpdate, notificationId}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::MarkAllNotificationsReadAsync(std::stop_token cancel) {
    JsonBody::Object body{{"markAllRead", true}};
    co_return co_await Send({C::NotificationsUpdate}, std::move(body), cancel);
}

}  // namespace ondel::backoffice
