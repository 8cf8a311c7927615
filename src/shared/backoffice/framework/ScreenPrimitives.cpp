/*
 * Holds the small display rules that screens share: status words to badge colours, cell text to
 * tone and brush, connection state to indicator text, tie-breaking and joining of texts. The
 * functions are static and work from their arguments alone; the only data kept are constant word
 * tables built on first use. Badges go through Resolve, which tries the text before the kind, and
 * cell colours go through BrushKey, which lets DataTone correct the tone first.
 */
#include "shared/backoffice/framework/ScreenPrimitives.h"

#include <QHash>
#include <QSet>

namespace ondel::backoffice {

using theme::BadgeTone;

// Splitting with empty parts skipped also removes leading, trailing and repeated blanks:
// "_kyc--pending " becomes "KYC PENDING". Keys in the table of Of must be written in this form or
// they are never found.
QString StatusTone::Normalize(const QString& word) {
    QString w = word;
    w.replace(u'_', u' ').replace(u'-', u' ');
    return w.toUpper().split(u' ', Qt::SkipEmptyParts).join(u' ');
}

std::optional<BadgeTone> StatusTone::Of(const QString& word) {
    static const QHash<QString, BadgeTone> words = [] {
        QHash<QString, BadgeTone> out;
        const auto add = [&out](BadgeTone tone, std::initializer_list<const char*> list) {
            for (const char* w : list)
                out.insert(QString::fromLatin1(w), tone);
        };
        add(BadgeTone::Green, {"ACTIVE", "VERIFIED", "LIVE", "APPROVED", "CONNECTED", "DONE", "TRADING", "COMPLETED", "OPEN", "OK", "ON"});
        add(BadgeTone::Grey, {"DELETED", "NOT VERIFIED", "DISABLED", "INACTIVE", "ARCHIVED", "SYSTEM", "NONE", "OFF", "NOT YET AVAILABLE"});
        add(BadgeTone::Amber, {"NOT SET UP", "PENDING", "KYC PENDING", "REVIEW", "PAUSED", "HALTED", "WAITING", "MARKED", "MARGIN CALL",
                               "NOT ENABLED"});
        add(BadgeTone::Red, {"SUSPENDED", "CLOSED", "REJECTED", "FAILED", "BLOCKED", "VOIDED", "STOP OUT", "STOPPED BY LIMIT"});
        add(BadgeTone::Blue, {"DEMO"});
        return out;
    }();
    // The whole normalized word has to match, so "NOT VERIFIED" finds its own grey entry and not
    // the green "VERIFIED". An unknown word gives nullopt, which lets Resolve fall back to the
    // kind.
    const auto it = words.constFind(Normalize(word));
    return it == words.cend() ? std::nullopt : std::optional<BadgeTone>(*it);
}

BadgeTone StatusTone::FromKind(const QString& kind) {
    if (kind == u"ok")
        return BadgeTone::Green;
    if (kind == u"bad")
        return BadgeTone::Red;
    if (kind == u"wait")
        return BadgeTone::Amber;
    if (kind == u"info")
        return BadgeTone::Blue;
    if (kind == u"a")
        return BadgeTone::Accent;
    return BadgeTone::Grey;
}

// The order decides: "plain" silences even a known word, and a known word beats the caller's kind.
// "SUSPENDED" with kind "ok" is red; an unlisted word with kind "ok" is green.
BadgeTone StatusTone::Resolve(const QString& text, const QString& kind) {
    if (kind == Plain)
        return BadgeTone::Grey;
    if (const auto known = Of(text))
        return *known;
    return FromKind(kind);
}

bool TableTextRule::IsIdentifier(const QString& header) {
    static const QStringList ident{"ACCOUNT", "ACCOUNT #", "ACCT",   "TICKET",         "TICKET #",    "DEAL",       "DEAL #",
                                   "ORDER",   "ORDER #",   "SYMBOL", "REFERENCE",      "REF",         "WALLET ADDRESS", "TRANSACTION",
                                   "TXN",     "CLIENT",    "NAME",   "CLIENT NAME",    "HOLDER"};
    return ident.contains(header.trimmed(), Qt::CaseInsensitive);
}

bool TableTextRule::IsPlaceholder(const QString& text) {
    static const QStringList placeholders{"SL",           "TP",        "S/L",       "T/P",               "NONE",
                                          "N/A",          "NA",        "NOT SET",   "OFF",               "NO DATA",
                                          "NO ACCESS",    "NOT FOR THIS ROLE", "COULD NOT LOAD", "WAITING", "PENDING SYNC"};
    const QString t = text.trimmed();
    if (t.isEmpty() || placeholders.contains(t, Qt::CaseInsensitive))
        return true;
    // The blank after "no" and "not" keeps words such as "Normal" or "Notional" from counting as
    // placeholders. "none" has no such blank, so any text starting with those letters counts.
    return t.startsWith(QLatin1String("no "), Qt::CaseInsensitive) || t.startsWith(QLatin1String("not "), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1String("none"), Qt::CaseInsensitive);
}

bool TableTextRule::IsNumeric(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool digit = false;
    for (const QChar c : t) {
        if (c.isDigit()) {
            digit = true;
            continue;
        }
        // Signs, separators and blanks are allowed but do not make a number by themselves:
        // "+1,250.50" and "12:30" pass, "-" fails for want of a digit, and "1.2K" fails on its
        // letter.
        switch (c.unicode()) {
        case u'+': case u'-': case u'\u2212': case u'.': case u',': case u'%': case u':': case u'/': case u'\u00D7': case u' ':
            continue;
        default:
            return false;
        }
    }
    return digit;
}

// The placeholder test comes first, so "N/A" is dimmed under any tone. For real values, "mu" with
// "12.5" gives an empty tone, "am" with "12.5" does too, "am" with "Late" stays "am", and "up"
// with "12.5" stays "up".
QString TableTextRule::DataTone(const QString& tone, const QString& text) {
    if (IsPlaceholder(text))
        return QStringLiteral("mu");
    if (tone == u"mu" || tone == u"t2")
        return {};
    if ((tone == u"or" || tone == u"am" || tone == u"bl") && IsNumeric(text))
        return {};
    return tone;
}

QString TableTextRule::BrushKey(const QString& tone, const QString& text) {
    const QString t = DataTone(tone, text);
    if (t == u"ok")
        return QStringLiteral("BrushOk");
    if (t == u"up")
        return QStringLiteral("BrushUp");
    if (t == u"dn")
        return QStringLiteral("BrushDown");
    if (t == u"am")
        return QStringLiteral("BrushAmber");
    if (t == u"bl")
        return QStringLiteral("BrushBlue");
    if (t == u"mu")
        return QStringLiteral("BrushDim");
    // The empty tone and any tone without a branch above end here, in the ordinary cell colour.
    return QStringLiteral("BrushCell");
}

ShellStatus::ServerLink ShellStatus::Link(bool signedIn, bool streamStarted, bool eventsConnected, bool pricesConnected,
                                          qint64 bothDownForMs) {
    if (!signedIn)
        return ServerLink::None;
    // A stream that has not been started yet shows as Connected, so signing in does not flash a
    // fault before the first connection attempt.
    if (!streamStarted || (eventsConnected && pricesConnected))
        return ServerLink::Connected;
    if (eventsConnected != pricesConnected)
        return ServerLink::Reconnecting;
    // Reached only with both connections down. The limit is inclusive: 19,999 ms is still
    // Reconnecting, 20,000 ms is Disconnected. With just one down, the time plays no part.
    return bothDownForMs >= DisconnectedAfterMs ? ServerLink::Disconnected : ServerLink::Reconnecting;
}

QString ShellStatus::LinkText(ServerLink link) {
    switch (link) {
    case ServerLink::Connected: return QStringLiteral("\u25CF Connected");
    case ServerLink::Reconnecting: return QStringLiteral("\u25CF Reconnecting");
    case ServerLink::Disconnected: return QStringLiteral("\u25CF Disconnected");
    case ServerLink::None: break;
    }
    return {};
}

QStringList ShellStatus::AllLinkTexts() {
    // None is left out because its text is empty.
    return {LinkText(ServerLink::Connected), LinkText(ServerLink::Reconnecting), LinkText(ServerLink::Disconnected)};
}

QString ShellStatus::StripLeft(bool signedIn, const QString& broker, const QString& role) {
    if (!signedIn)
        return QStringLiteral("Offline");
    return (broker.isEmpty() ? QString() : broker.toUpper() + QStringLiteral(" \u00B7 ")) + RoleCase(role);
}

QString ShellStatus::RoleCase(const QString& role) {
    const QString r = role.trimmed();
    if (r.isEmpty())
        return r;
    return r.left(1).toUpper() + r.mid(1).toLower();
}

int RowTieBreak::Compare(const QString& ticketA, const QString& ticketB, int positionA, int positionB) {
    // Tickets compare as text, not as numbers, so "1000" comes before "999". Equal tickets, or one
    // missing, leave the decision to the positions.
    if (!ticketA.isEmpty() && !ticketB.isEmpty() && ticketA != ticketB)
        return ticketA.compare(ticketB) < 0 ? -1 : 1;
    return positionA < positionB ? -1 : positionA > positionB ? 1 : 0;
}

// Trimming serves only the blank test; kept texts go in unchanged. "A", " ", "B" gives "A · B",
// and a list of blanks gives an empty string.
QString Parts::Dot(const QStringList& texts) {
    QStringList kept;
    for (const QString& t : texts)
        if (!t.trimmed().isEmpty())
            kept.append(t);
    return kept.join(QStringLiteral(" \u00B7 "));
}

QString Parts::Dot(std::initializer_list<QString> texts) { return Dot(QStringList(texts)); }

}  // namespace ondel::backoffice
