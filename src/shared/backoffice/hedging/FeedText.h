/*
 * Declares the stateless helpers that word the price feed screen, along with its fixed labels and
 * limits. FeedAge grades an age by colour, while FeedText decides whether a price is stale and
 * names its state. FeedMenu, FeedFigures and FeedCsv present the same symbol record as menus,
 * detail rows and export, and the first two take their state words from FeedText.
 */
#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/FeedHealth.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace ondel::backoffice {

// Ages of prices, with tones: "ok" below 5 s, "am" below 30 s, "dn" beyond.
class FeedAge {
public:
    // Has to stay below AmberBelowMs: Tone tests it first, and "am" covers only the span between
    // the two.
    static constexpr double GreenBelowMs = 5000;
    static constexpr double AmberBelowMs = 30000;
    static inline const QString ApiPing = QStringLiteral("API ping");
    static inline const QString FeedDelay = QStringLiteral("Feed delay");
    static inline const QString LastTick = QStringLiteral("Last tick");

    static QString Tone(double ms);
    static QString Text(double ms);
    static QString PingText(double ms);
    static QString DelayText(double ms);
    // Reads the 95th percentile from the stats object; none when it is absent or not a number.
    static std::optional<double> Delay95(const std::optional<io::JsonElement>& stats);
    static std::pair<QString, QString> Cell(const FeedSymbolStat& s);
};

// Words of the price-feed screen; a price older than 15 s is stale.
class FeedText {
public:
    // The same limit as FreshMs, in seconds. Change both together, and with them the "15 s"
    // written out in KStale and in the Orders text.
    static constexpr int FreshSeconds = 15;
    static constexpr double FreshMs = 15000;
    static inline const QString SourceName = QStringLiteral("Price feed");
    static inline const QString Source = QStringLiteral("Price source: Price feed");
    static inline const QString KCore = QStringLiteral("TRADING");
    static inline const QString KGateway = QStringLiteral("CLIENT CONNECTIONS");
    static inline const QString KAlerts = QStringLiteral("PRICE ALERTS");
    static inline const QString KLive = QStringLiteral("LIVE SYMBOLS");
    static inline const QString KStale = QStringLiteral("STALE PRICES (> 15 S)");
    static inline const QString KDelay = QStringLiteral("PRICE DELAY (MS)");
    static inline const QString KAck = QStringLiteral("ORDER CONFIRM (MS)");
    static inline const QString Up = QStringLiteral("ONLINE");
    static inline const QString Down = QStringLiteral("OFFLINE");
    static inline const QString TypicalSlow = QStringLiteral("typical / slow");
    static inline const QString CoreTitle = QStringLiteral("1) PRICES");
    static inline const QString GatewayTitle = QStringLiteral("2) CLIENTS");
    static inline const QString AlertsTitle = QStringLiteral("3) ALERTS");
    static inline const QString SymTitle = QStringLiteral("4) SYMBOLS");
    static inline const QString NoData = QStringLiteral("No data");
    static inline const QString CoreDown = QStringLiteral("trading is offline");
    static inline const QString GatewayDown = QStringLiteral("client connections are offline");
    static inline const QString AlertsDown = QStringLiteral("price alerts are offline");
    static inline const QString Symbol = QStringLiteral("SYMBOL");
    static inline const QString Updates = QStringLiteral("UPDATES (60 S)");
    static inline const QString Last = QStringLiteral("LAST PRICE UPDATE");
    static inline const QString Bid = QStringLiteral("BID");
    static inline const QString Ask = QStringLiteral("ASK");
    static inline const QString Live = QStringLiteral("LIVE");
    static inline const QString Stale = QStringLiteral("STALE");
    // Cell, State and the figures all use this text and OffQuotes, so a symbol reads the same in
    // the table, the menu title and the details.
    static inline const QString MarketClosed = QStringLiteral("Market closed");
    static inline const QString OffQuotes = QStringLiteral("Off quotes");
    static inline const QString NoOrdersYet = QStringLiteral("no orders yet");

    // Strictly greater: 15,000 ms is still fresh. NaN compares false and so does not count as
    // stale.
    static bool IsStale(double ms) { return ms > FreshMs; }
    // A symbol that is closed or off quotes is not stale however old its price, so a weekend does
    // not turn the whole list stale. Prefer this overload whenever the full record is at hand; the
    // one above knows the age alone.
    static bool IsStale(const FeedSymbolStat& s) { return !s.MarketClosed() && !s.OffQuotes() && IsStale(s.LastTickAgeMs); }
    static QString State(double ms) { return IsStale(ms) ? Stale : Live; }
    static QString State(const FeedSymbolStat& s);
    static QString Orders(double ms);
    static QString Orders(const FeedSymbolStat& s);
    // Case matters and something must follow the prefix: "vEURUSD" passes, "v" and "VIX" do not.
    // The size test also keeps front() from being called on an empty string.
    static bool IsSynthetic(const QString& symbol) { return symbol.size() >= 2 && symbol.front() == u'v'; }
    static QString Stat(bool tradingUp, int live, int stale, int closed);
    static QString AckTile(const QString& typical, const QString& slow);
    static QString EmptyText(bool tradingUp) { return tradingUp ? QStringLiteral("No prices") : QStringLiteral("No data: trading is offline"); }
    static QList<FeedSymbolStat> Order(const QList<FeedSymbolStat>& symbols);
    // Does not clamp, and goes on to days; FeedAge::Text is the coarser form for table cells.
    static QString Age(double ms);
};

// The context menu of a symbol and its copy picker. CopyValue takes the id of an item chosen from
// CopyItems.
class FeedMenu {
public:
    static EntityMenuDef Build(const FeedSymbolStat& s, const std::function<bool(const QString&)>& canOpen);
    static PickerModel CopyItems(const FeedSymbolStat& s);
    static QString CopyValue(const FeedSymbolStat& s, const std::optional<QString>& itemId);
};

// The detail rows of one symbol. The caller supplies the UTC time of the last update already
// formatted.
class FeedFigures {
public:
    static QList<Figure> For(const FeedSymbolStat& s, const QString& lastUpdate);
};

// The symbol list as CSV, in the order the caller passes; Build does not sort.
class FeedCsv {
public:
    static QStringList Header();
    static QString Build(const QList<FeedSymbolStat>& symbols);
};

}  // namespace ondel::backoffice
