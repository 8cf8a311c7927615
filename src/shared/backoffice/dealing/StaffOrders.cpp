/*
 * Decides who may use the staff ticket, checks what was typed, words the confirmation question and
 * builds the request body for market, pending and manual orders. Typed numbers stay text
 * throughout: the checks parse them only to compare, and the bodies carry the trimmed string, so
 * no digit is reformatted on the way. The body builders check nothing themselves, so CheckLots or
 * CheckManual has to run before them. The functions share no changing state, only constants.
 */
#include "shared/backoffice/dealing/StaffOrders.h"

#include "shared/backoffice/framework/ServerRefusal.h"
#include "shared/core/ExactDecimal.h"

#include <QLocale>

namespace ondel::backoffice {

namespace {

// Leaves a blank optional field out of the body instead of sending it as empty text: " 1.2 " goes
// as "1.2" and "   " adds nothing. An empty key also adds nothing, which lets ManualBody call Legs
// without an extra field.
void AddTrimmed(api::JsonBody::Object& body, const QString& key, const QString& value) {
    const QString t = value.trimmed();
    if (!key.isEmpty() && !t.isEmpty())
        body.emplace_back(key, t);
}

}  // namespace

bool StaffTicket::Is(const std::optional<ShellInfo>& shell, const QString& role) {
    return shell && !shell->ReadOnly && shell->Role.compare(role, Qt::CaseInsensitive) == 0;
}

// A broker administrator needs no permission entry, while a manager also needs CLIENT_TRADING. A
// read-only shell fails both role tests, whatever permissions it lists.
bool StaffTicket::CanUse(const std::optional<ShellInfo>& shell) {
    if (Is(shell, QStringLiteral("BROKER_ADMIN")))
        return true;
    // Is returns true only when the shell holds a value, so it must stay to the left of the
    // Permissions read.
    return Is(shell, QStringLiteral("MANAGER")) &&
           shell->Permissions.contains(QStringLiteral("CLIENT_TRADING"), Qt::CaseInsensitive);
}

// This does not ask CanUse: a shell with no trading right still gets MARKET, LIMIT and STOP, so
// the right to trade is a separate test.
QStringList StaffTicket::ModesFor(const std::optional<ShellInfo>& shell) {
    if (Is(shell, QStringLiteral("BROKER_ADMIN")))
        return Modes;
    QStringList modes = Modes;
    modes.removeAll(QStringLiteral("MANUAL"));
    return modes;
}

namespace {

// A typed positive number in the invariant form; "0,5" and "1,000" do not read.
std::optional<core::ExactDecimal> PositiveOf(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const auto value = core::ExactDecimal::Parse(*text);
    if (!value || !value->IsValid() || !(*value > core::ExactDecimal()))
        return std::nullopt;
    return value;
}

// Shared by CheckLots and CheckManual so that a bad volume reads the same in both.
const QString kLotsError = QStringLiteral("Lots: a number above 0");

}  // namespace

// Both bounds are inclusive. With a minimum of 0.01 and a maximum of 50, the volumes 0.01 and 50
// pass, and 0.005 answers "Min 0.01 lots". The message quotes the bound as it was received.
std::optional<QString> StaffTicket::CheckLots(const std::optional<QString>& lots, const std::optional<QString>& minimum,
                                              const std::optional<QString>& maximum) {
    const auto volume = PositiveOf(lots);
    if (!volume)
        return kLotsError;
    if (const auto min = PositiveOf(minimum); min && *min > *volume)
        return QStringLiteral("Min ") + *minimum + QStringLiteral(" lots");
    if (const auto max = PositiveOf(maximum); max && *max < *volume)
        return QStringLiteral("Max ") + *maximum + QStringLiteral(" lots");
    return std::nullopt;
}

// Returns the first failure only, in the order reason, lots, price, time, so the user sees one
// message at a time.
std::optional<QString> StaffTicket::CheckManual(const QString& reason, const std::optional<QString>& lots,
                                                const std::optional<QString>& openPrice, const QString& openTime,
                                                const QDateTime& now) {
    if (reason.trimmed().isEmpty())
        return QStringLiteral("Comment is required (the reason)");
    if (!PositiveOf(lots))
        return kLotsError;
    if (!PositiveOf(openPrice))
        return QStringLiteral("Open price: a number above 0");
    const QString t = openTime.trimmed();
    const QLocale c = QLocale::c();
    QDateTime at;
    for (const QString& format : {QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-dd HH:mm:ss")}) {
        const QDateTime read = c.toDateTime(t, format);
        // Formatting the result back must give the very text that was typed, so a lenient read of
        // some other spelling is refused.
        if (read.isValid() && c.toString(read, format) == t) {
            // The parser yields a local time. Its date and clock fields are relabelled as UTC, not
            // converted, so a typed 14:30 means 14:30 UTC on a machine in any time zone.
            at = QDateTime(read.date(), read.time(), Qt::UTC);
            break;
        }
    }
    if (!at.isValid())
        return QStringLiteral("Open time: yyyy-MM-dd HH:mm (UTC)");
    // The minute of slack tolerates small clock differences. With now at 12:00:30 the limit is
    // 12:01:30, so 12:01 passes and 12:02 is refused.
    if (at > now.addSecs(60))
        return QStringLiteral("Open time cannot be in the future");
    return std::nullopt;
}

// Cuts the seconds, so 10:15:42 gives 10:15. The clock fields are labelled UTC without conversion,
// so now must already be in UTC.
QDateTime StaffTicket::DefaultOpenTime(const QDateTime& now) {
    const QTime t = now.time();
    return QDateTime(now.date(), QTime(t.hour(), t.minute()), Qt::UTC);
}

// Uses the first format CheckManual accepts, so a default time put into the field reads back. The
// time is written in its own zone, with no conversion to UTC.
QString StaffTicket::OpenTimeText(const QDateTime& time) { return QLocale::c().toString(time, QStringLiteral("yyyy-MM-dd HH:mm")); }

QString StaffTicket::ConfirmManual(const QString& side, const QString& lots, const QString& symbol, const QString& price,
                                   const QString& account, const QString& floatingPnl) {
    QString text = QStringLiteral("Add ") + side + u' ' + lots + u' ' + symbol + QStringLiteral(" @ ") + price +
                   QStringLiteral(" for ") + account + u'?';
    if (!floatingPnl.isEmpty())
        text += QStringLiteral(" Floating P/L now: ") + floatingPnl;
    return text;
}

QString StaffOrders::Refusal(const std::optional<QString>& error, const std::optional<QString>& body, int status) {
    return ServerRefusal::From(status, error, body).Message;
}

QString StaffTicket::ConfirmMarket(const QString& side, const QString& lots, const QString& symbol, const QString& account) {
    // The single call with several arguments fills all places in one pass, so a "%1" inside a
    // symbol or account name is not replaced again.
    return QStringLiteral("Open %1 %2 %3 for %4 at market?").arg(side, lots, symbol, account);
}

// The first four keys are present even when their value is empty, and the rest appear only when
// filled in. Price and amount legs are independent: if both are given, both are sent. Of the three
// bodies, only this one has an account key.
api::JsonBody::Object StaffTicket::MarketBody(const QString& accountId, const QString& symbolId, const QString& side,
                                              const QString& volume, const QString& sl, const QString& tp, const QString& note,
                                              const QString& slAmount, const QString& tpAmount) {
    api::JsonBody::Object body{{QStringLiteral("accountId"), accountId},
                               {QStringLiteral("symbolId"), symbolId},
                               {QStringLiteral("side"), side},
                               {QStringLiteral("volume"), volume.trimmed()}};
    AddTrimmed(body, QStringLiteral("slPrice"), sl);
    AddTrimmed(body, QStringLiteral("tpPrice"), tp);
    AddTrimmed(body, QStringLiteral("slAmount"), slAmount);
    AddTrimmed(body, QStringLiteral("tpAmount"), tpAmount);
    AddTrimmed(body, QStringLiteral("note"), note);
    return body;
}

QString StaffOrders::ConfirmPending(const QString& side, const QString& type, const QString& lots, const QString& symbol,
                                    const QString& price, const QString& account) {
    return QStringLiteral("Place %1 %2 %3 %4 @ %5 for %6?").arg(side, type, lots, symbol, price, account);
}

// The preview sentences are added separately, each only when its value is present. A floating P/L
// of 12.50 with currency USD adds " Floating P/L now: 12.50 USD.", and without a currency the
// amount stands alone.
QString StaffOrders::ConfirmManual(const QString& side, const QString& lots, const QString& symbol, const QString& price,
                                   const QString& openTime, const QString& account, const std::optional<ManualPreview>& preview) {
    QString text = QStringLiteral("Add manual %1 %2 %3 @ %4 at %5 UTC for %6?").arg(side, lots, symbol, price, openTime, account);
    if (preview && !preview->FloatingPnl.isEmpty()) {
        text += QStringLiteral(" Floating P/L now: ") + preview->FloatingPnl;
        if (!preview->Currency.isEmpty())
            text += QLatin1Char(' ') + preview->Currency;
        text += QLatin1Char('.');
    }
    if (preview && !preview->MarginLevelAfter.isEmpty())
        text += QStringLiteral(" Margin level after: ") + preview->MarginLevelAfter + QStringLiteral("%.");
    return text;
}

void StaffOrders::Legs(api::JsonBody::Object& body, const QString& sl, const QString& tp, const QString& extraKey,
                       const QString& extraValue) {
    AddTrimmed(body, QStringLiteral("slPrice"), sl);
    AddTrimmed(body, QStringLiteral("tpPrice"), tp);
    AddTrimmed(body, extraKey, extraValue);
}

api::JsonBody::Object StaffOrders::PendingBody(const QString& symbolId, const QString& side, const QString& type,
                                               const QString& volume, const QString& price, const QString& sl, const QString& tp,
                                               const QString& note, const QString& slAmount, const QString& tpAmount) {
    api::JsonBody::Object body{{QStringLiteral("symbolId"), symbolId},
                               {QStringLiteral("side"), side},
                               {QStringLiteral("type"), type},
                               {QStringLiteral("volume"), volume.trimmed()},
                               {QStringLiteral("price"), price.trimmed()}};
    Legs(body, sl, tp, QStringLiteral("note"), note);
    AddTrimmed(body, QStringLiteral("slAmount"), slAmount);
    AddTrimmed(body, QStringLiteral("tpAmount"), tpAmount);
    return body;
}

api::JsonBody::Object StaffOrders::ManualBody(const QString& symbolId, const QString& side, const QString& volume,
                                              const QString& openPrice, const std::optional<QDateTime>& openedAt,
                                              const QString& source, const QString& sl, const QString& tp, const QString& reason,
                                              bool dryRun) {
    api::JsonBody::Object body{{QStringLiteral("symbolId"), symbolId},
                               {QStringLiteral("side"), side},
                               {QStringLiteral("volume"), volume.trimmed()},
                               {QStringLiteral("openPrice"), openPrice.trimmed()}};
    // The Z is literal text in the pattern, so the time must be converted to UTC first. 12:00 at
    // +02:00 is sent as 10:00:00.000Z.
    if (openedAt)
        body.emplace_back(QStringLiteral("openedAt"),
                          QLocale::c().toString(openedAt->toUTC(), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'")));
    // Only these two source values are passed on; for any other the key is left out.
    if (source == QLatin1String("price-lookup") || source == QLatin1String("edited"))
        body.emplace_back(QStringLiteral("openedAtSource"), source);
    Legs(body, sl, tp, QString(), QString());
    // Unlike the optional legs, the reason is sent even when it is empty after trimming.
    body.emplace_back(QStringLiteral("reason"), reason.trimmed());
    // The key exists only for a trial run; a real request carries no dryRun at all.
    if (dryRun)
        body.emplace_back(QStringLiteral("dryRun"), true);
    return body;
}

}  // namespace ondel::backoffice
