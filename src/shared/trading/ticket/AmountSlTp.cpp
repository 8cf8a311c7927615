/*
 * Converts a stop-loss or take-profit given as money into a price level, checks typed amounts and
 * builds the texts shown for them. The currency and the symbol lookup sit in one lock-guarded
 * state; until SetLookup supplies a function, LevelOf finds no level and AsPrice answers an amount
 * leg with an error. Normalize yields plain "0.00" text, while Format adds grouping for display
 * and feeds LegTip, Cell and the error of AsPrice. Server answers take their own path: they count
 * as amount refusals only when their amountCode is listed in Codes.
 */
#include "shared/trading/ticket/AmountSlTp.h"

#include "shared/core/Decimal.h"
#include "shared/trading/numbers/MoneyText.h"
#include "shared/trading/quotes/PricingMath.h"

#include <QReadWriteLock>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ondel::trading {
namespace {

struct State {
    QReadWriteLock Gate;
    QString Currency = QStringLiteral("USD");
    AmountSlTp::LookupFn Lookup;
};

State& Shared() {
    static State state;
    return state;
}

// A server answer that may carry an amount refusal: a JSON object text.
std::optional<io::JsonElement> AnswerObject(const QString& answer) {
    const QString trimmed = answer.trimmed();
    // Plain text and JSON arrays stop here without being parsed.
    if (!trimmed.startsWith(u'{'))
        return std::nullopt;
    const io::JsonDocument doc = io::JsonDocument::Parse(trimmed);
    if (!doc.IsValid())
        return std::nullopt;
    return doc.Root();
}

QString AmountCode(const io::JsonElement& answer) {
    if (!answer.IsObject())
        return QString();
    const QString code = answer.Get(u"amountCode").String();
    // A code outside Codes comes back empty, so callers treat it like an answer with no code.
    return AmountSlTp::Codes.contains(code) ? code : QString();
}

}  // namespace

QString AmountSlTp::DisplayCurrency() {
    QReadLocker lock(&Shared().Gate);
    return Shared().Currency;
}

void AmountSlTp::SetDisplayCurrency(const QString& currency) {
    QWriteLocker lock(&Shared().Gate);
    Shared().Currency = currency;
}

void AmountSlTp::SetLookup(LookupFn lookup) {
    QWriteLocker lock(&Shared().Gate);
    Shared().Lookup = std::move(lookup);
}

std::optional<double> AmountSlTp::LevelOf(const QString& symbol, bool isBuy, bool isSl, double entryPrice, double volume, const QString& amount,
                                          int digits, double contractSizeOverride) {
    if (amount.trimmed().isEmpty())
        return std::nullopt;
    LookupFn lookup;
    {
        QReadLocker lock(&Shared().Gate);
        // The function is copied under the lock and called after its release, so a slow lookup
        // holds up no writer and one that calls SetLookup cannot deadlock.
        lookup = Shared().Lookup;
    }
    if (!lookup)
        return std::nullopt;
    const auto [lookedUpSize, rate] = lookup(symbol);
    // The default override of 0 selects the looked-up size.
    const double contractSize = contractSizeOverride > 0 ? contractSizeOverride : lookedUpSize;
    const auto value = PricingMath::ParseFloat(amount.trimmed());
    // Written as !(x > 0) so that NaN is refused along with zero and negatives; the divisor below
    // then has only positive factors.
    if (!rate || !(*rate > 0) || !(contractSize > 0) || !(volume > 0) || !(entryPrice > 0) || !value || !(*value > 0))
        return std::nullopt;
    // An amount of 100 at rate 1, contract size 100000 and volume 0.1 gives 100 / 10000 = 0.01, so
    // a buy at 1.10 has its stop loss at 1.09.
    const double distance = *value / (*rate * contractSize * volume);
    // True for the stop loss of a buy and the take profit of a sell, the two legs that lie under
    // the entry price.
    const bool below = isBuy == isSl;
    const double level = below ? entryPrice - distance : entryPrice + distance;
    // A large amount can reach past zero: a distance of 1.5 below an entry of 1.1 has no valid
    // price.
    if (!(level > 0))
        return std::nullopt;
    return Decimal::RoundHalfAway(level, std::clamp(digits, 0, 10));
}

AmountSlTp::Priced AmountSlTp::AsPrice(const api::SlTpChange& leg, const QString& symbol, bool isBuy, bool isSl, double entryPrice, double volume,
                                       int digits, double contractSizeOverride) {
    // Untouched legs and legs without an amount pass through unchanged and without an error.
    if (!leg.Touch || !leg.Amount)
        return {std::nullopt, leg};
    if (const auto level = LevelOf(symbol, isBuy, isSl, entryPrice, volume, *leg.Amount, digits, contractSizeOverride))
        return {std::nullopt, api::SlTpChange::Set(*level)};
    return {(isSl ? QStringLiteral("SL") : QStringLiteral("TP")) + QStringLiteral(": the price for ") + Format(*leg.Amount)
                + QStringLiteral(" is not known yet. Try again in a moment."),
            leg};
}

AmountSlTp::Normalized AmountSlTp::Normalize(const QString& text, const QString& legName) {
    // Refuses signs, exponents, grouping commas and bare points such as ".5" or "5." before the
    // text is parsed as a number.
    static const QRegularExpression plain(QStringLiteral("^\\d+(\\.\\d+)?$"));
    const QString trimmed = text.trimmed();
    // Blank input gives neither an amount nor an error, which callers can tell apart from a
    // refused entry.
    if (trimmed.isEmpty())
        return {};
    const QString invalid = legName + QStringLiteral(": enter an amount above 0");
    const auto value = plain.match(trimmed).hasMatch() ? PricingMath::ParseFloat(trimmed) : std::nullopt;
    if (!value)
        return {std::nullopt, invalid};
    // Rounding comes before the range checks, so 0.004 becomes 0.00 and is refused instead of
    // being returned as a zero amount. Exactly Max still passes.
    const double rounded = Decimal::RoundHalfAway(*value, 2);
    if (rounded <= 0)
        return {std::nullopt, invalid};
    if (rounded > Max)
        return {std::nullopt, legName + QStringLiteral(": that amount is too large")};
    return {Decimal::Format(rounded, u"0.00"), std::nullopt};
}

QString AmountSlTp::Format(const QString& amount) {
    const auto value = PricingMath::ParseFloat(amount.trimmed());
    return value ? Decimal::Format(*value, u"#,##0.00") : QString();
}

QString AmountSlTp::LegTip(bool isSl, const QString& amount, const std::optional<QString>& currency) {
    const QString formatted = Format(amount);
    if (formatted.isEmpty())
        return QString();
    const QString unit = MoneyText::Unit(currency);
    return isSl ? QStringLiteral("Stop loss at -") + formatted + u' ' + unit + QStringLiteral(" loss")
                : QStringLiteral("Take profit at +") + formatted + u' ' + unit + QStringLiteral(" profit");
}

QString AmountSlTp::Cell(const QString& amount, const std::optional<QString>& currency) {
    const QString formatted = Format(amount);
    return formatted.isEmpty() ? QString() : formatted + u' ' + MoneyText::Unit(currency);
}

std::optional<QString> AmountSlTp::RefusalText(const QString& answer) {
    const auto root = AnswerObject(answer);
    return root ? RefusalText(*root) : std::nullopt;
}

std::optional<QString> AmountSlTp::RefusalText(const io::JsonElement& answer) {
    if (AmountCode(answer).isEmpty())
        return std::nullopt;
    // The first non-empty field wins, in this order. A known code without any of these texts gives
    // no value here, although CodeOf still reports the code.
    for (const QStringView name : {u"message", u"amountMessage", u"error"}) {
        const QString text = answer.Get(name).String();
        if (!text.isEmpty())
            return text.left(300);
    }
    return std::nullopt;
}

QString AmountSlTp::CodeOf(const QString& answer) {
    const auto root = AnswerObject(answer);
    return root ? AmountCode(*root) : QString();
}

}  // namespace ondel::trading
