/*
 * Words the platform settings for display and reads what is typed into their fields. The parsers
 * share one path: trim, treat blank or "off" as switched off, then check the form and the range,
 * and return a result that carries either a value or an error text. Nothing is thrown or stored,
 * so the caller decides what to do with a refusal. EngineLiveText, at the end, reads the two live
 * pilot flags from JSON and lays out the confirmation for switching one account.
 */
#include "shared/backoffice/staff/CfgText.h"

#include "shared/core/Decimal.h"
#include "shared/core/ExactDecimal.h"

#include <QRegularExpression>
#include <QSet>

#include <limits>

namespace ondel::backoffice {

using core::ExactDecimal;

namespace {

// Expects text that is already trimmed; " off" with its blank would not match. Case does not
// matter.
bool CfgIsOff(const QString& trimmed) { return trimmed.isEmpty() || trimmed.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0; }

// An invariant amount: blanks around, a leading or trailing sign, "." decimals and well-placed "," thousands.
std::optional<ExactDecimal> CfgReadAmount(QString t) {
    t = t.trimmed();
    bool negative = false;
    // One sign is taken, from the front or else from the back. A second one, as in "-5-", stays in
    // the text and fails the pattern below, and so does a blank between sign and digits.
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.front() == u'-';
        t.remove(0, 1);
    } else if (t.endsWith(u'-') || t.endsWith(u'+')) {
        negative = t.back() == u'-';
        t.chop(1);
    }
    // Commas must split the digits into threes: "1,250.5", "5." and ".5" pass, "12,50" and
    // "1,2500" do not.
    static const QRegularExpression shape(QStringLiteral(R"(^(\d{1,3}(,\d{3})+|\d+)(\.\d*)?$|^\.\d+$)"));
    if (!shape.match(t).hasMatch())
        return std::nullopt;
    // Commas can be dropped blindly here because the pattern has already proved their places.
    const auto n = ExactDecimal::Parse(QString(t).remove(u','));
    if (!n)
        return std::nullopt;
    return negative ? -*n : *n;
}

}  // namespace

QString CfgText::Withdrawal(const QString& mode) {
    if (mode == u"SINGLE")
        return QStringLiteral("SINGLE · one admin");
    if (mode == u"DUAL")
        return QStringLiteral("DUAL · two different admins");
    return {};
}

QString CfgText::Ccy(const QString& currency) {
    const QString c = currency.trimmed();
    if (c.isEmpty())
        return {};
    QString upper = c;
    for (QChar& ch : upper)   // invariant: only a to z change
        if (ch >= u'a' && ch <= u'z')
            ch = QChar(ch.unicode() - 32);
    // The leading space lets AutoApproveLabel append this directly: "usd" gives " (USD)", and a
    // blank currency adds nothing.
    return QStringLiteral(" (") + upper + u')';
}

// Unreadable, negative and zero amounts all show as off, so only a positive limit appears as a
// number.
QString CfgText::AutoApproveValue(const QString& stored) {
    const auto n = ExactDecimal::Parse(stored);
    if (!n || n->IsNegative() || n->IsZero())
        return Off;
    return n->Format(u"#,##0.##");
}

QString CfgText::HedgingConfirm(bool allowed) {
    return allowed ? QStringLiteral("Accounts may hold both sides of one symbol again.")
                   : QStringLiteral("No account can open a position against its own open position on the same symbol.");
}

QString CfgText::AllowedIpValue(const std::optional<QStringList>& addresses) {
    return !addresses || addresses->isEmpty() ? Off : addresses->join(QStringLiteral(", "));
}

QString CfgText::AppVersion(const QString& version, const QString& build) {
    return version.isEmpty() || build.isEmpty() ? QStringLiteral("development build") : version;
}

CfgText::Whole CfgText::ParseWhole(const std::optional<QString>& text, int minimum, int maximum, const QString& error) {
    const QString t = text.value_or(QString()).trimmed();
    if (CfgIsOff(t))
        return {{}, true, false, 0};
    const Whole refused{error, false, false, 0};
    // Checked by hand because toLongLong would also take a sign; "+30", "1.5" and "1 000" are
    // refused here.
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return refused;
    bool ok = false;
    // Read as 64 bits so that the range can be tested before narrowing: "3000000000" converts but
    // exceeds int and is refused, and a number too long even for 64 bits clears ok.
    const qlonglong n = t.toLongLong(&ok);
    if (!ok || n > std::numeric_limits<int>::max() || n < minimum || n > maximum)
        return refused;
    return {{}, true, true, int(n)};
}

CfgText::Whole CfgText::ParseSession(const std::optional<QString>& text) {
    return ParseWhole(text, MinSessionMinutes, MaxSessionMinutes, QStringLiteral("Enter 5 to 43200 minutes, or off"));
}

CfgText::Whole CfgText::ParseAudit(const std::optional<QString>& text) {
    return ParseWhole(text, MinAuditDays, std::numeric_limits<int>::max(),
                      QStringLiteral("Enter at least 365 days, or leave empty to keep it forever"));
}

CfgText::Whole CfgText::ParsePasswordInterval(const std::optional<QString>& text) {
    return ParseWhole(text, 7, 3650, QStringLiteral("Enter 7 to 3650 days, or off"));
}

CfgText::Amount CfgText::ParseAmount(const std::optional<QString>& text) {
    const QString t = text.value_or(QString()).trimmed();
    if (CfgIsOff(t) || t == u"0")
        return {std::nullopt, {}, true};
    const auto n = CfgReadAmount(t);
    // Rounding to two places and comparing detects extra decimals without looking at the text:
    // 1250.50 is unchanged, 0.125 is not and is refused. One billion itself is still accepted.
    if (n && !n->IsNegative() && !n->IsZero() && *n <= ExactDecimal(1'000'000'000) &&
        n->Round(2, ExactDecimal::Rounding::HalfEven) == *n)
        return {n->Format(u"0.##"), {}, true};
    return {std::nullopt, QStringLiteral("Enter an amount above 0 with at most 2 decimals, or off"), false};
}

CfgText::IpList CfgText::ParseIpList(const std::optional<QString>& text) {
    const QString t = text.value_or(QString()).trimmed();
    if (CfgIsOff(t))
        return {{}, {}, true};
    static const QRegularExpression separators(QStringLiteral("[, ;\\n\\r\\t]"));
    QStringList out;
    QSet<QString> seen;
    for (const QString& piece : t.split(separators, Qt::SkipEmptyParts)) {
        const QString address = piece.trimmed();
        // Duplicates are compared in lower case but kept as first typed, so "FE80::1, fe80::1"
        // yields the single entry "FE80::1".
        if (address.isEmpty() || seen.contains(address.toLower()))
            continue;
        seen.insert(address.toLower());
        out.append(address);
    }
    // Counted after duplicates are dropped, so 51 entries with one repeat still pass.
    if (out.size() > MaxIpAddresses)
        return {out, QStringLiteral("At most 50 addresses"), false};
    return {out, {}, true};
}

std::pair<bool, bool> EngineLiveText::Read(const io::JsonElement& settings) {
    if (!settings.IsObject())
        return {false, false};
    // The type is tested as well as the value, so the string "true" or the number 1 does not turn
    // a flag on.
    const auto isTrue = [&settings](QStringView key) {
        const io::JsonElement v = settings.Get(key);
        return v.IsBool() && v.Bool() == true;
    };
    return {isTrue(u"engineLiveEnabled"), isTrue(u"allowlistOn")};
}

// Describes a toggle: the state after the action is the opposite of onNow. The brokerage switch
// changes only the wording of the last row, telling whether the change has an effect yet.
QList<ImpactRow> EngineLiveText::Impact(const QString& account, bool onNow, bool switchOn) {
    return {{QStringLiteral("Account"), account + QStringLiteral(" · LIVE"), {}},
            {QStringLiteral("On the pilot now"), onNow ? QStringLiteral("Yes") : QStringLiteral("No"), {}},
            {QStringLiteral("After this"), onNow ? QStringLiteral("No") : QStringLiteral("Yes"), onNow ? QString() : QStringLiteral("a")},
            {QStringLiteral("Brokerage pilot switch"),
             switchOn ? QStringLiteral("On: takes effect at once") : QStringLiteral("Off: no effect until it is switched on"),
             switchOn ? QStringLiteral("a") : QString()}};
}

}  // namespace ondel::backoffice
