#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>

#include <random>

// One weekly trading window in UTC; minutes of the day, a close of 1440 is midnight.
struct TradingWindowSpec {
    int Day = 0;            // 0 = Sunday
    int OpenMinute = 0;
    int CloseMinute = 1440;
};

struct SymbolSpec {
    QString Id;
    QString Name;
    QString Category;
    QString Base;
    QString Quote;
    int Digits = 5;
    double ContractSize = 100000;
    double MinLot = 0.01;
    double MaxLot = 100;
    double LotStep = 0.01;
    int StopLevel = 0;          // ticks
    double SpreadPoints = 10;
    double StartPrice = 1;
    double TickVolatility = 0.00005;   // relative size of one random step
    QList<TradingWindowSpec> Sessions;

    double Point() const;
};

struct Quote {
    double Bid = 0;
    double Ask = 0;
    qint64 TickMs = 0;
};

struct Bar {
    qint64 StartMs = 0;
    double Open = 0, High = 0, Low = 0, Close = 0;
    qint64 UpdatedMs = 0;
    qint64 Ticks = 0;
};

// The simulated market: a seeded random walk per symbol, live bars and reproducible candle history.
class Market {
public:
    explicit Market(quint64 seed, qint64 nowMs);

    const QList<SymbolSpec>& Symbols() const { return _symbols; }
    const SymbolSpec* Find(const QString& name) const;
    // The symbol list's category of one symbol, as the desk would set it; false for an unknown symbol.
    bool SetCategory(const QString& name, const QString& category);
    // Every symbol trades all week, and its listed sessions say so, so that a client's own session check agrees.
    void OpenAllWeek();
    Quote QuoteOf(const QString& name) const { return _quotes.value(name); }

    bool InSession(const SymbolSpec& symbol, qint64 nowMs) const;
    // The next session opening after nowMs, or 0 when the symbol has no session at all.
    qint64 NextOpenMs(const SymbolSpec& symbol, qint64 nowMs) const;

    // Moves one to three symbols by one seeded step, and every load symbol; the names that moved.
    QStringList Step(qint64 nowMs);
    // Load symbols S0000, S0001, … that all move on every step. Their bid carries the step's time (the last five
    // digits of its milliseconds, in units of the fifth decimal), so a load run can time the way from here.
    void AddLoadSymbols(int count, qint64 nowMs);
    void SetQuote(const QString& name, double bid, double ask, qint64 nowMs);
    // A held symbol keeps the quote a test set: the steps pass it by (drawing the same numbers, so the others
    // move as they would) until it is let go.
    void Hold(const QString& name, bool held);
    void LetAllGo() { _held.clear(); }

    // Candles oldest first: history before the live bucket is synthetic and the same on every run.
    QList<Bar> Candles(const QString& name, const QString& tf, int limit, qint64 beforeMs, qint64 nowMs) const;
    Bar LiveBar(const QString& name, const QString& tf) const { return _live.value(name + QLatin1Char('|') + tf); }

    static qint64 TimeframeMs(const QString& tf);
    static qint64 BucketStart(qint64 ms, const QString& tf);
    static const QStringList& Timeframes();
    static double RoundTo(double value, int digits);

private:
    double ModelMid(const SymbolSpec& s, qint64 ms) const;
    // The made-up candle of a bucket before the server started.
    Bar SyntheticBar(const SymbolSpec& s, const QString& tf, qint64 start) const;
    // The close of the last candle before a bucket the server has run through.
    double CloseBefore(const SymbolSpec& s, const QString& tf, qint64 start) const;
    void Apply(const SymbolSpec& s, double bid, double ask, qint64 nowMs);

    quint64 _seed;
    std::mt19937_64 _rng;
    QList<SymbolSpec> _symbols;
    int _randomWalkSymbols = 0;   // the first symbols; the load symbols follow them
    QHash<QString, Quote> _quotes;
    QHash<QString, Bar> _live;     // "SYMBOL|TF"
    // The bars the market made while the server ran, by start, so that its history joins its live bars.
    QHash<QString, QMap<qint64, Bar>> _made;   // "SYMBOL|TF"
    qint64 _startMs = 0;
    QSet<QString> _held;
};

// Candle rows as the price routes answer them.
QByteArray CandleRowsJson(const QList<Bar>& bars);
