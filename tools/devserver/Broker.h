#pragma once

#include "Accounts.h"
#include "BackOffice.h"
#include "Book.h"
#include "Controls.h"
#include "Documents.h"
#include "Market.h"
#include "StaffGate.h"
#include "Streams.h"

#include <QCommandLineParser>
#include <QHttpServer>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <memory>

class DevServer;

// The dev server's broker: accounts, market, book, streams, the gateway port and the fault controls.
class Broker : public QObject {
    Q_OBJECT
public:
    static void AddOptions(QCommandLineParser& parser);
    // Reads the options, registers every route and starts the market clock and the gateway.
    bool Start(DevServer& server, const QCommandLineParser& parser, QString& error);

    // The account of the trade session cookie, or of the gateway's bearer credential.
    QString SessionAccount(const Call& call) const;
    // One market step: prices move, ticks go out, orders and levels are checked.
    void Step();
    QString BearerAccount(const Call& call) const;

    AccountBook Accounts;
    Controls Faults;
    std::unique_ptr<Market> Prices;
    std::unique_ptr<TradingBook> Book;
    std::unique_ptr<Documents> Docs;
    std::unique_ptr<StreamHub> Streams;
    std::unique_ptr<QHttpServer> Gateway;    // lives on _gatewayThread
    quint16 GatewayPort = 0;
    std::unique_ptr<BackOffice> Office;        // the seeded back-office data of the staff routes
    std::unique_ptr<StaffRouter> StaffRoutes;  // every route under /api/manage/ and /api/admin/
    ~Broker() override;

    static constexpr const char* SessionCookie = "ondel_trade_session";
    static constexpr const char* StaffCookie = "ondel_admin_session";

private:
    QTimer _ticker;
    QThread _gatewayThread;
};

// An option's whole number within [min, max]; false with a reason naming the option.
bool WholeOption(const QCommandLineParser& parser, const QString& name, quint64 min, quint64 max, quint64& out,
                 QString& error);

void RegisterAccountRoutes(QHttpServer& http, Broker& broker);
void RegisterMarketRoutes(QHttpServer& http, Broker& broker);
void RegisterTradeRoutes(QHttpServer& http, Broker& broker);
void RegisterGatewayRoutes(QHttpServer& http, Broker& broker);
void RegisterControlRoutes(QHttpServer& http, Broker& broker);
