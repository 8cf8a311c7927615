/*
 * Finds a readable description for a symbol by trying ever less specific sources. Describe cuts
 * the suffix, looks for the whole symbol, then for a currency pair, and finally falls back to the
 * category. Both tables are built on first use and kept, and lookups upper-case the key to match
 * them.
 */
#include "shared/trading/market/SymbolNames.h"

#include <QHash>
#include <initializer_list>
#include <utility>

namespace ondel::trading {

namespace {

using Table = QHash<QString, QString>;

// Keys upper-cased so that lookups ignore case.
Table Build(std::initializer_list<std::pair<const char*, const char*>> rows) {
    Table t;
    for (const auto& [key, name] : rows)
        t.insert(QString::fromUtf8(key).toUpper(), QString::fromUtf8(name));
    return t;
}

// Codes may have three or four letters, but Describe takes the quote from the last three, so a
// four-letter code such as DOGE can match only as the base.
const Table& Currencies() {
    static const Table t = Build({
        {"USD", "US Dollar"}, {"EUR", "Euro"}, {"GBP", "British Pound"}, {"JPY", "Japanese Yen"},
        {"AUD", "Australian Dollar"}, {"NZD", "New Zealand Dollar"}, {"CAD", "Canadian Dollar"},
        {"CHF", "Swiss Franc"}, {"CNH", "Chinese Yuan"}, {"SEK", "Swedish Krona"}, {"NOK", "Norwegian Krone"},
        {"SGD", "Singapore Dollar"}, {"HKD", "Hong Kong Dollar"}, {"MXN", "Mexican Peso"},
        {"ZAR", "South African Rand"}, {"TRY", "Turkish Lira"}, {"PLN", "Polish Zloty"}, {"DKK", "Danish Krone"},
        {"CZK", "Czech Koruna"}, {"XAU", "Gold"}, {"XAG", "Silver"}, {"XPT", "Platinum"}, {"XPD", "Palladium"},
        {"BTC", "Bitcoin"}, {"ETH", "Ethereum"}, {"SOL", "Solana"}, {"XRP", "Ripple"}, {"LTC", "Litecoin"},
        {"BNB", "BNB"}, {"ADA", "Cardano"}, {"DOGE", "Dogecoin"}, {"DOT", "Polkadot"}, {"USDT", "Tether"},
    });
    return t;
}

// Whole symbols, several of which may share one name. XTIUSD must be listed here because XTI is
// not in the currency table.
const Table& Known() {
    static const Table t = Build({
        {"US30", "Dow Jones 30"}, {"DJ30", "Dow Jones 30"}, {"NAS100", "Nasdaq 100"}, {"USTEC", "Nasdaq 100"},
        {"US100", "Nasdaq 100"}, {"SPX500", "S&P 500"}, {"US500", "S&P 500"}, {"GER40", "DAX 40"},
        {"DE40", "DAX 40"}, {"GER30", "DAX 30"}, {"UK100", "FTSE 100"}, {"JPN225", "Nikkei 225"},
        {"JP225", "Nikkei 225"}, {"AUS200", "ASX 200"}, {"FRA40", "CAC 40"}, {"EU50", "Euro Stoxx 50"},
        {"HK50", "Hang Seng 50"}, {"XTIUSD", "WTI Crude Oil"}, {"USOIL", "WTI Crude Oil"}, {"WTI", "WTI Crude Oil"},
        {"XBRUSD", "Brent Crude Oil"}, {"UKOIL", "Brent Crude Oil"}, {"BRENT", "Brent Crude Oil"},
        {"XNGUSD", "Natural Gas"}, {"NGAS", "Natural Gas"},
    });
    return t;
}

}  // namespace

QString SymbolNames::CurrencyName(const QString& code) { return Currencies().value(code.toUpper()); }

QString SymbolNames::KnownName(const QString& symbol) { return Known().value(symbol.toUpper()); }

QString SymbolNames::Describe(const QString& symbol, const QString& category) {
    QString s = symbol.trimmed();
    if (s.isEmpty())
        return {};
    // A broker suffix after ".", "_" or "-" is cut (EURUSD.m), unless the separator comes first.
    qsizetype cut = -1;
    // Stops at the first separator, so "EURUSD.m-x" also becomes "EURUSD".
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'.' || s[i] == u'_' || s[i] == u'-') {
            cut = i;
            break;
        }
    }
    if (cut > 0)
        s = s.left(cut);

    const QString known = KnownName(s);
    if (!known.isEmpty())
        return known;
    // Tries a base of three letters, then of four: EURUSD splits into EUR and USD, DOGEUSD into
    // DOGE and USD.
    for (const int n : {3, 4}) {
        if (s.size() != n + 3)
            continue;
        const QString base = CurrencyName(s.left(n));
        const QString quote = CurrencyName(s.right(3));
        // Both halves must be known. EURUSDm has seven letters and splits into EURU and SDm, so it
        // goes on to the category.
        if (!base.isEmpty() && !quote.isEmpty())
            return base + QStringLiteral(" vs ") + quote;
    }
    const QString c = category.trimmed().toLower();
    if (c.isEmpty())
        return {};
    // Only the first letter is raised: "INDICES" becomes "Indices".
    return c.left(1).toUpper() + c.mid(1);
}

}  // namespace ondel::trading
