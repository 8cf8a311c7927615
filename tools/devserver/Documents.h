/*
 * Declares an in-memory store whose request methods return a ready Reply, and whose OnPrices is to
 * be driven by price updates. Nothing here locks, so calls must not overlap.
 */
#pragma once

#include "BrokerHttp.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Market;

// Status starts as ACTIVE and ends as TRIGGERED or EXPIRED; neither goes back. TriggeredMs and
// TriggeredPrice are filled together, on triggering.
struct PriceAlert {
    QString Id;
    QString Account;
    QString Symbol;
    QString Condition;     // ABOVE or BELOW
    double Price = 0;
    QString Status = QStringLiteral("ACTIVE");
    qint64 CreatedMs = 0;
    qint64 TriggeredMs = 0;
    std::optional<double> TriggeredPrice;
    qint64 ExpiresMs = 0;  // 0: no expiry
};

// The trader's server-side documents: price alerts, the chart settings document and drawings per symbol.
class Documents {
public:
    explicit Documents(Market& market) : _market(market) {}

    // Called once for each alert that triggers, and not for one that expires; may be left unset.
    std::function<void(const QString& account, const QByteArray& json)> OnEvent;

    Reply ListAlerts(const QString& account, bool all) const;
    Reply CreateAlert(const QString& account, const ondel::io::JsonElement& body);
    Reply DeleteAlert(const QString& account, const QString& id);
    void OnPrices(const QStringList& symbols, qint64 nowMs);

    Reply ChartSettings(const QString& account) const;
    Reply PutChartSettings(const QString& account, const ondel::io::JsonElement& body);
    Reply Drawings(const QString& account, const QString& symbol) const;
    Reply PutDrawings(const QString& account, const ondel::io::JsonElement& body, qint64 nowMs);

private:
    QByteArray AlertJson(const PriceAlert& a) const;

    // Held by reference, so the market must outlive this object.
    Market& _market;
    QList<PriceAlert> _alerts;
    QHash<QString, QByteArray> _chartSettings;              // account -> settings JSON
    // The symbol is upper-cased in the key, so eurusd and EURUSD share one entry.
    QHash<QString, QPair<qint64, QByteArray>> _drawings;    // "account|SYMBOL" -> (stamp, array JSON)
    qint64 _nextId = 1;
};
