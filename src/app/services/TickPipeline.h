#pragma once

#include "app/services/ServiceConcern.h"

#include "shared/api/PriceTickEvent.h"
#include "shared/api/TickPump.h"
#include "shared/api/records/SymbolInfo.h"
#include "shared/io/Json.h"
#include "shared/trading/quotes/PriceTick.h"
#include "shared/trading/quotes/SpreadRule.h"

#include <optional>

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <memory>
#include <utility>
#include <stop_token>

namespace ondel::app {

class PositionRowViewModel;

// Ticks from the price stream's thread to the UI: buffered per symbol, drained every 16 ms and applied to the
// quotes, the position rows and the ticket in a fixed order.
class TickPipeline : public ServiceConcern {
public:
    // Least time between two tick-driven recomputes of the account panel and the dock footer.
    static constexpr qint64 PanelMinGapMs = 100;

    TickPipeline(ServiceState& state, MarketDataService& service);

    // Price stream thread: the stream's tick sink, which takes the tick over; with the buffer's place of its
    // symbol text as the stream client keeps it.
    void EnqueueTick(api::PriceTickEvent tick);
    void EnqueueTick(api::PriceTickEvent&& tick, api::TickBuffer::Place& place);
    // UI thread: one flush now (the 16 ms timer calls it).
    void FlushTicks();
    // Applies one tick; called only by the flush.
    void OnTick(const api::PriceTickEvent& tick);

    void StartFlush();
    void StopFlush();
    bool FlushRunning() const;

    // The price snapshot of going live: seeds the quotes of symbols no tick has reached yet, and the spread rules.
    QCoro::Task<void> RefreshPricesSnapshotAsync(std::stop_token ct = {});
    // The ticket's sell and buy texts for the active chart symbol from its latest quote.
    void RefreshTicket();

    // The price with exactly `digits` decimals (none when digits <= 0).
    static QString Fmt(double price, int digits);
    // Sell (marked bid) and buy price of a raw quote under the symbol's spread rule.
    struct Sides {
        double Sell = 0;
        double Buy = 0;
    };
    Sides SidesOf(const QString& symbol, double bid, double ask) const;
    int DigitsOf(const QString& symbol) const;
    // -- the one place where client prices come from: the latest raw quote under the symbol's spread rule.
    // The symbol's rule, or the neutral one; its digits are the symbol's when the rule has none.
    trading::SpreadRule SpreadRuleFor(const QString& symbol) const;
    // The latest raw quote; both sides 0 when none is known.
    struct RawQuote {
        double Bid = 0;
        double Ask = 0;
    };
    RawQuote TickFor(const QString& symbol) const;
    double BuyPriceFor(const QString& symbol, double bid, double ask) const;
    double SellPriceFor(const QString& symbol, double bid, double ask) const;
    // Where a position of that side closes: the marked bid for a buy, the buy price for a sell.
    double ClosePriceFor(const QString& symbol, bool isBuy, double bid, double ask) const;
    // Where a buy (Sell) and a sell (Buy) position close now.
    Sides LatestCloseTick(const QString& symbol) const;
    double BuyReference(const QString& symbol) const;
    // The same two prices of the latest quote; 0 when there is none.
    double BuyPriceFor(const QString& symbol) const;
    double SellPriceFor(const QString& symbol) const;
    double AskMarkupFor(const QString& symbol, double bid, double ask) const;
    double AskMarkupFor(const QString& symbol) const;
    double BidMarkupFor(const QString& symbol, double bid, double ask) const;
    trading::PriceTick ValuationTick(const QString& symbol, double bid, double ask) const;
    bool IsMarketClosed(const QString& symbol) const;
    // Why a needed price is missing; never empty.
    QString PriceProblem(const QString& symbol) const;
    static QString MarketClosedText();
    // The user text of a trade refusal; a stale feed explains "off quotes" as paused trading.
    QString FriendlyFor(const QString& code, const QString& raw = {}) const;
    QString AccountCurrency() const;
    QString QuoteCurrencyOf(const QString& symbol) const;
    // From the symbol's quote currency to the account's; 1 for the same currency, none when unknown.
    std::optional<double> RateFor(const QString& symbol) const;
    // As RateFor, and the monotonic ms until which the rate holds while the FX book, the symbol list and the
    // account currency stay as they are (a quote it was made from ages out then).
    std::optional<double> RateFor(const QString& symbol, qint64& holdsUntilMs) const;
    // Contract size and rate, for stop-loss and take-profit amounts in money.
    std::pair<double, std::optional<double>> AmountLookup(const QString& symbol) const;
    // The symbol's terms from the symbol list; none when it is not listed.
    std::optional<api::SymbolInfo> SymbolInfoFor(const QString& symbol) const;
    // Age of the symbol's latest applied tick, -1 when none.
    qint64 TickAgeMs(const QString& symbol) const;

    // Revalues the position rows, the footer and the tickets after rates or the account changed.
    void RepriceAll();
    // Spread rules, closed flags, quotes of symbols without a live tick and the FX book from a prices answer.
    void ApplyPricesSnapshot(const io::JsonElement& answer);
    // The latest client prices to every bound ticket and, when it shows the active symbol, the main ticket.
    void ReapplyTicketPrices();

    // Forgets the market verdicts kept per minute (the symbols and their trading windows were read again).
    void ForgetMarketVerdicts() { _verdicts.clear(); }

private:
    void AfterFlush();
    // The dock's position rows of one symbol (its upper-case key), in dock order.
    const QList<PositionRowViewModel*>& DockRowsOf(const QString& key);
    void IndexDockRows();

    // The dock's position rows by symbol, made again whenever the rows' list changed or a row moved to another
    // symbol: a tick looks its rows up instead of comparing every row's symbol.
    struct DockRowIndex {
        const void* List = nullptr;
        quint64 Revision = 0;
        quint64 SymbolMoves = 0;
        bool Made = false;
        QHash<QString, QList<PositionRowViewModel*>> BySymbol;
    };
    DockRowIndex _dockRows;

    // A symbol's schedule verdict for one UTC minute: the schedule turns on whole minutes, and every tick asks.
    struct MarketVerdict {
        qint64 Minute = -1;
        bool Closed = false;
    };
    mutable QHash<QString, MarketVerdict> _verdicts;

    // Rates by symbol as asked, each made at one generation of the FX book, one symbol list and one account
    // currency: rows, tickets and the account panel ask for them on every tick.
    struct HeldRate {
        std::optional<double> Rate;
        qint64 UntilMs = 0;  // monotonic
    };
    mutable QHash<QString, HeldRate> _heldRates;
    mutable quint64 _heldFx = 0;
    mutable QString _heldCurrency;
    mutable QHash<QString, api::SymbolInfo> _heldSymbols;  // shares the list the rates were made from

    std::unique_ptr<api::TickPump> _pump;
    // A prices answer that comes after the window closed leaves the closed service alone.
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace ondel::app
