#pragma once

#include "shared/io/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// Tolerant property readers of back-office answers: a missing or mistyped value reads as its default.
class BookJson {
public:
    static QString GetStringOrLocal(const io::JsonElement& e, QStringView name);
    // A number, or a string spelling one in the invariant form; 0 otherwise.
    static double GetDoubleOrLocal(const io::JsonElement& e, QStringView name);
    // GetDoubleOrLocal rounded to the nearest whole number, halves to even.
    static int GetIntOrLocal(const io::JsonElement& e, QStringView name);
    // JSON true only.
    static bool GetBoolOrLocal(const io::JsonElement& e, QStringView name);
};

struct BookUnhedged {
    int Count = 0;
    double BuyLots = 0;
    double SellLots = 0;
    bool operator==(const BookUnhedged&) const = default;
};

// An amount in one currency as the server sent it (a number written with two decimals).
struct BookMoney {
    QString Currency;
    QString Amount = QStringLiteral("0.00");
    bool operator==(const BookMoney&) const = default;
};

struct BookClientPosition {
    QString PositionId;
    qint64 Ticket = 0;
    QString AccountNumber;
    QString Name;
    QString Side;
    double Lots = 0;
    double OpenPrice = 0;
    QString Currency;
    std::optional<QString> FloatingPnl;
    bool Covered = false;
    std::optional<qint64> LegTicket;

    QString TicketText() const { return Ticket > 0 ? QStringLiteral("#") + QString::number(Ticket) : QString(); }
    bool operator==(const BookClientPosition&) const = default;
};

struct BookLeg {
    QString PositionId;
    qint64 Ticket = 0;
    QString Side;
    double Lots = 0;
    double OpenPrice = 0;
    QString Currency;
    std::optional<QString> FloatingPnl;
    int Clients = 0;

    QString TicketText() const { return Ticket > 0 ? QStringLiteral("#") + QString::number(Ticket) : QString(); }
    bool operator==(const BookLeg&) const = default;
};

struct HedgeAccountSymbol {
    double BuyLots = 0;
    double SellLots = 0;
    double NetLots = 0;
    QList<BookLeg> Legs;
    std::optional<double> AvgBuy;
    std::optional<double> AvgSell;
    std::optional<QList<BookMoney>> Floating;
    std::optional<int> Unpriced;

    bool HasAvg() const { return AvgBuy.has_value() || AvgSell.has_value(); }
    bool operator==(const HedgeAccountSymbol&) const = default;
};

struct BookSymbol {
    QString Symbol;
    int Positions = 0;
    double BuyLots = 0;
    double SellLots = 0;
    double NetLots = 0;
    double HedgedLots = 0;
    double UnhedgedLots = 0;
    BookUnhedged Unhedged;
    QList<BookMoney> BookFloating;
    double Unpriced = 0;
    QList<BookClientPosition> ClientPositions;
    HedgeAccountSymbol HedgeAccount;
    bool operator==(const BookSymbol&) const = default;
};

struct DealerPnlCcy {
    QString Currency;
    QString DealerPnl = QStringLiteral("0.00");
    QString BookPnl = QStringLiteral("0.00");
    QString HedgeAccountPnl = QStringLiteral("0.00");
    int ClosedClientTrades = 0;
    bool operator==(const DealerPnlCcy&) const = default;
};

struct DealerPnl {
    QString RangeKey;
    QString From;
    QString To;
    QList<DealerPnlCcy> ByCurrency;
    double Unpriced = 0;
    bool operator==(const DealerPnl&) const = default;
};

// The coverage book: client positions of the dealing groups per symbol against the hedge legs that cover
// them, and the dealer's P/L over a range. Every number is the server's; a missing or mistyped value reads as
// its default, so reading never fails.
struct CoverageBook {
    QString AsOf;
    QString HedgeAccountId;
    int Positions = 0;
    int UnhedgedPositions = 0;
    int Legs = 0;
    QList<BookSymbol> Symbols;
    std::optional<backoffice::DealerPnl> Dealer;

    bool operator==(const CoverageBook&) const = default;
    static CoverageBook FromJson(const io::JsonElement& root);

    // A string as sent, a number with two decimals; none for anything else.
    static std::optional<QString> Money(const io::JsonElement& e, QStringView name);
    static QString MoneyOr(const io::JsonElement& e, QStringView name) { return Money(e, name).value_or(QStringLiteral("0.00")); }
    static std::optional<qint64> LongOrNull(const io::JsonElement& e, QStringView name);
    static QList<io::JsonElement> Arr(const io::JsonElement& e, QStringView name);
    static double Flag(const io::JsonElement& e, QStringView name);
    static std::optional<double> NumOrNull(const io::JsonElement& e, QStringView outer, QStringView inner);
};

}  // namespace ondel::backoffice
