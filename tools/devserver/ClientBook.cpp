/*
 * Keeps the client side's records in one in-memory book and decides which money texts may enter
 * it. A request's amount passes through ClientAmount, which relies on ClientFits for its form, and
 * ClientMoney writes values back with the same currency decimals. Lookups hand out pointers into
 * the book's own lists, so an edit through them changes the record itself.
 */
#include "ClientBook.h"

#include "shared/io/JsonWriter.h"

#include <QRegularExpression>

#include <cmath>

// The book is built and seeded on the first call; later calls return the same object with whatever
// changes it has gathered.
ClientBook& ClientBook::Of(Broker&) {
    static ClientBook book = [] {
        ClientBook b;
        b.Methods = {
            {"pm-bank", "BANK_TRANSFER", true, "10.00", "50000.00", "0", "0", "IBAN DE00 0000 0000 0000", {}},
            {"pm-card", "CARD", true, "", "5000.00", "1.5", "0.30", {}, {}},
            {"pm-crypto", "CRYPTO", false, "50.00", "", "0", "0", {}, "bc1qdevwallet"},
        };
        b.KycApproved.insert(QStringLiteral("5001"), true);
        return b;
    }();
    return book;
}

void ClientBook::SendEmail(const QString& to, const QString& kind, const QString& subject) {
    Emails.append({to, kind, subject, TradingBook::NowMs()});
}

Reply ClientRefusal(int status, const QString& code, const QString& message) {
    ondel::io::JsonWriter w;
    w.BeginObject().Key("error").String(message).Key("code").String(code).EndObject();
    return Reply::Json(w.Take(), status);
}

bool ClientDecimalText(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^[0-9]{1,12}(\\.[0-9]{1,2})?$"));
    return shape.match(text).hasMatch();
}

bool ClientFits(const QString& text, const QString& currency, bool signedText) {
    static const QRegularExpression shape(QStringLiteral("^-?[0-9]{1,12}(\\.([0-9]{1,3}))?$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch() || (!signedText && text.startsWith(QLatin1Char('-'))))
        return false;
    // "1000.00" is a whole yen amount; "1000.50" is not, and "12.345" is no dollar amount.
    const int decimals = CurrencyDecimals(currency);
    QString fraction = m.captured(2);
    // Length is checked before zeros are stripped: with two decimals "12.340" is refused here,
    // while "12.30" goes on and counts as one digit.
    if (fraction.size() > std::max(decimals, 2))
        return false;
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return fraction.size() <= decimals;
}

// A JSON number is refused even when its value would fit; zero passes the form check but yields
// nothing.
std::optional<double> ClientAmount(const ondel::io::JsonElement& value, const QString& currency) {
    if (!value.IsString() || !ClientFits(value.String(), currency, false))
        return std::nullopt;
    const double amount = value.String().toDouble();
    return amount > 0 ? std::optional<double>(amount) : std::nullopt;
}

// Rounds half away from zero before formatting, so 2.5 with no decimals becomes "3".
QString ClientMoney(double value, const QString& currency) {
    const int decimals = CurrencyDecimals(currency);
    const double unit = std::pow(10.0, decimals);
    return QString::number(std::round(value * unit) / unit, 'f', decimals);
}

// Null when no id matches. The pointer lasts only until the list is next changed, so don't keep it
// across an insert.
ClientBook::PortalClient* ClientBook::Client(const QString& id) {
    for (PortalClient& c : Clients)
        if (c.Id == id)
            return &c;
    return nullptr;
}

ClientBook::IbLink* ClientBook::Link(const QString& id) {
    for (IbLink& l : IbLinks)
        if (l.Id == id)
            return &l;
    return nullptr;
}
