/*
 * Turns a failed read into at most one toast sentence. Decide drops the failures that earn no
 * toast, then checks and updates the table of last-shown times under the mutex, then passes the
 * raw error to the log sink, and last builds the wording with the help of ScreenName. That order
 * matters, because a held-back repeat is neither logged nor worded. The table lives in the policy
 * object, so repeats are held back only among calls on the same object.
 */
#include "shared/api/ErrorToastPolicy.h"

#include "shared/api/PlainError.h"

namespace ondel::api {

namespace {

// Looked up with a lower-cased path piece, so a key added here must be lower case to be found.
// Several keys may share one label.
const QHash<QString, QString>& Screens() {
    static const QHash<QString, QString> screens = {
        {"risk", "Risk settings"}, {"deals", "Closed trades"}, {"leads", "Leads"}, {"audit", "Audit log"},
        {"admins", "Staff"}, {"badges", "the menu counts"}, {"shell-info", "the menu counts"}, {"groups", "Groups"},
        {"margin", "Margin"}, {"orders", "Orders"}, {"search", "search results"}, {"candles", "the chart"},
        {"reports", "Reports"}, {"clients", "Clients"}, {"accounts", "Clients"}, {"symbols", "Symbols"},
        {"sessions", "Security"}, {"two-factor", "Security"}, {"settings", "Settings"}, {"coverage", "Hedge account"},
        {"dashboard", "Dashboard"}, {"live-activity", "Dashboard"}, {"emergency", "Trading halt"},
        {"liquidity", "Liquidity providers"}, {"lp-routing", "Liquidity providers"},
        {"liquidity-providers", "Liquidity providers"}, {"positions", "Live exposure"},
        {"transfers", "Internal transfers"}, {"risk-radar", "Risk radar"}, {"feed-health", "Price feed health"},
        {"order-latency", "Price feed health"}, {"ib-partners", "Partners"}, {"ib-relationships", "Partners"},
        {"kyc-requests", "KYC"}, {"client-kyc-requests", "KYC"}, {"mirror-rules", "Copy rules"},
        {"dealing-desk", "Dealer requests"}, {"dealing-queue", "Dealer requests"},
        {"dealing-desk-toggle", "Dealer requests"}, {"notifications", "Notifications"},
        {"funds-requests", "Deposits & withdrawals"}, {"balance-adjustment-requests", "Deposits & withdrawals"},
        {"payment-methods", "Payment methods"}, {"live-account-requests", "Live account applications"},
        {"position-action-requests", "Approvals"},
    };
    return screens;
}

}  // namespace

QString ErrorToastPolicy::Endpoint(const QString& path) {
    const qsizetype q = path.indexOf(u'?');
    return q < 0 ? path : path.left(q);
}

QString ErrorToastPolicy::ScreenName(const QString& path) {
    // The third piece names the screen: "/api/manage/risk?page=2" splits into api, manage and risk
    // and gives "Risk settings". Two pieces or fewer, or a piece not in the table, give an empty
    // name, which Decide words without a screen.
    const QStringList pieces = Endpoint(path).split(u'/', Qt::SkipEmptyParts);
    if (pieces.size() <= 2)
        return QString();
    return Screens().value(pieces[2].toLower());
}

std::optional<QString> ErrorToastPolicy::Decide(const ApiFailure& failure, const QDateTime& now) {
    if (failure.Method.compare(QStringLiteral("GET"), Qt::CaseInsensitive) != 0 || failure.Status == 401 || failure.Status == 403)
        return std::nullopt;
    const QString endpoint = Endpoint(failure.Path);
    // The drawings path must match in full, while the other two match by their ending and so also
    // under a longer prefix.
    if (failure.Status == 404 && (endpoint == u"/api/trade/drawings" || endpoint.endsWith(QStringLiteral("/api/manage/badges")) ||
                                  endpoint.endsWith(QStringLiteral("/api/manage/crm/settings"))))
        return std::nullopt;
    // Status 0 shares one key across endpoints, so ten reads failing on one lost connection give
    // one toast.
    const QString key = failure.Status == 0 ? QStringLiteral("network") : endpoint + u'|' + QString::number(failure.Status);
    {
        std::lock_guard lock(_gate);
        const auto it = _lastShown.constFind(key);
        if (it != _lastShown.cend() && it->msecsTo(now) < WindowMs)
            return std::nullopt;
        // Reached only when a toast follows, so a held-back repeat does not extend the window:
        // shown at 12:00, held at 12:04, shown again at 12:05.
        _lastShown.insert(key, now);
    }
    // Runs after the lock is released, so a slow sink does not block other callers, and a throwing
    // one does not cost the user the toast.
    if (const PlainError::Sink sink = PlainError::RawLog()) {
        try {
            sink(QStringLiteral("GET ") + endpoint + QStringLiteral(" failed (") + QString::number(failure.Status) +
                 QStringLiteral("): ") + failure.Error);
        } catch (...) {
        }
    }
    if (failure.Status == 0)
        return ConnectionLost;
    const QString screen = ScreenName(endpoint);
    if (!failure.Error.contains(QStringLiteral("timed out"), Qt::CaseInsensitive))
        return screen.isEmpty() ? QStringLiteral("Could not load. Try again in a moment.")
                                : QStringLiteral("Could not load ") + screen + QStringLiteral(". Try again in a moment.");
    return screen.isEmpty() ? QStringLiteral("The server did not answer in time. Try again in a moment.")
                            : screen + QStringLiteral(": the server did not answer in time. Try again in a moment.");
}

}  // namespace ondel::api
