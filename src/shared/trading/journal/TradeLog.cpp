/*
 * Builds the journal's fill, close and refusal wording, then reads that wording back to find lines
 * that repeat each other. Keep works on a whole list of rows: it first gathers filled tags and the
 * terminal's own fills, then drops the server rows they cover. DecideClose handles one new close
 * line against those already shown, using CloseRow to get the ticket and origin of each. The
 * methods keep no state between calls, but the patterns depend on the exact words the builders
 * write, so the two must change together.
 */
#include "shared/trading/journal/TradeLog.h"

#include "shared/api/records/Tickets.h"
#include "shared/io/Json.h"
#include "shared/core/Decimal.h"

#include <QSet>

#include <cmath>

namespace ondel::trading {

namespace {

const QString Dot = QStringLiteral(" \u00B7 ");

QString Lots(double lots) {
    return Decimal::Format(lots, 2);
}

// LocalFill, CloseRow and LogText::Timing parse this layout, including the verb and the spaces
// around the dot. A ticket below 1 is left out, and a negative elapsed time is shown as 0 ms.
QString Line(bool isBuy, const QString& lots, const QString& symbol, const QString& verb, const QString& priceText,
             qint64 ticket, std::optional<qint64> elapsedMs) {
    QString s = (isBuy ? QStringLiteral("BUY") : QStringLiteral("SELL")) + u' ' + lots + u' ' + symbol + verb + priceText;
    if (ticket >= 1)
        s += Dot + api::Tickets::Label(ticket);
    if (elapsedMs)
        s += Dot + QString::number(std::max<qint64>(0, *elapsedMs)) + QStringLiteral(" ms");
    return s;
}

QString BodyString(const io::JsonElement& root, const char* name) {
    const io::JsonElement e = root[name];
    return e.IsString() ? e.String() : QString();
}

// Brings codes and prose to one form so that duplicates can be found: "MARKET_CLOSED" and "market
// closed" both give "market closed".
QString ReasonWords(const QString& candidate) {
    static const QRegularExpression runs(QStringLiteral("[_\\s]+"));
    QString w = candidate.trimmed();
    w.replace(runs, QStringLiteral(" "));
    return w.toLower();
}

struct LocalFillNote {
    QString Symbol;
    QString Side;
    QString Lots;
    QDateTime At;
};

}  // namespace

// A tag is eight lower-case letters or digits with at least one letter. "#a1b2c3d4" matches, while
// "#12345678" does not, which keeps an all-digit ticket from being taken for a tag. One whitespace
// character before the tag belongs to the match.
const QRegularExpression& TradeLog::InternalTag() {
    static const QRegularExpression rx(QStringLiteral("\\s?#(?=[a-z0-9]{8}\\b)(?=[a-z0-9]*[a-z])[a-z0-9]{8}\\b"));
    return rx;
}

// Group 1, the verb, is read by number in Keep, so another group placed before it would break that
// check.
const QRegularExpression& TradeLog::ServerTrade() {
    static const QRegularExpression rx(
        QStringLiteral("^Order (placed|filled): (?<sym>\\S+) (?<side>BUY|SELL) (?<lots>[0-9.]+)"));
    return rx;
}

const QRegularExpression& TradeLog::LocalFill() {
    static const QRegularExpression rx(QStringLiteral("^(?<side>BUY|SELL) (?<lots>[0-9.]+) (?<sym>\\S+) filled @"));
    return rx;
}

const QRegularExpression& TradeLog::CloseTicketRx() {
    static const QRegularExpression rx(QStringLiteral("#(\\d{5,})"));
    return rx;
}

QString TradeLog::FillLine(bool isBuy, double lots, const QString& symbol, const QString& priceText, qint64 ticket,
                           std::optional<qint64> elapsedMs) {
    return Line(isBuy, Lots(lots), symbol, QStringLiteral(" filled @ "), priceText, ticket, elapsedMs);
}

QString TradeLog::CloseLine(bool isBuy, const QString& lotsText, const QString& symbol, const QString& priceText,
                            qint64 ticket, std::optional<qint64> elapsedMs) {
    return Line(isBuy, lotsText, symbol, QStringLiteral(" closed @ "), priceText, ticket, elapsedMs);
}

// Joins up to two different reasons, in candidate order, and adds the status. With status 422,
// code "MARKET_CLOSED" and a body whose error is "market closed" and message is "Try later", the
// code is dropped as a duplicate and the result is " · reason: market closed, try later (422)".
QString TradeLog::RefusalReason(int status, const QString& code, const QString& body) {
    io::JsonElement root;
    const QString trimmedStart = QString(body).remove(QRegularExpression(QStringLiteral("^\\s+")));
    // Only a body that looks like a JSON object is parsed; for other bodies the root stays default
    // and the code argument is what remains.
    if (trimmedStart.startsWith(u'{'))
        root = io::ParseJson(body.toUtf8());
    const QStringList candidates = {BodyString(root, "clientReason"), BodyString(root, "code"), BodyString(root, "error"),
                                    code, BodyString(root, "reason"), BodyString(root, "message")};
    QStringList taken;
    for (const QString& c : candidates) {
        if (taken.size() >= 2)
            break;
        if (c.trimmed().isEmpty())
            continue;
        const QString words = ReasonWords(c);
        // Texts over 160 characters are passed over, not cut, so a later and shorter candidate can
        // still be used.
        if (words.isEmpty() || words.size() > 160 || taken.contains(words))
            continue;
        taken.append(words);
    }
    QString text = taken.join(QStringLiteral(", "));
    // The status supplies the words only when no candidate did. A status without wording here,
    // such as 400, gives an empty result, so the caller can append it unconditionally.
    if (text.isEmpty()) {
        if (status == 0)
            text = QStringLiteral("no answer");
        else if (status == 401 || status == 403)
            text = QStringLiteral("not allowed");
        else if (status == 404)
            text = QStringLiteral("not found");
        else if (status == 409)
            text = QStringLiteral("the position changed meanwhile");
        else if (status == 429)
            text = QStringLiteral("too many requests");
        else if (status >= 500)
            text = QStringLiteral("server error");
    }
    if (text.isEmpty())
        return QString();
    QString s = Dot + QStringLiteral("reason: ") + text;
    // Status 0 stands for no answer and is not printed as a number.
    if (status > 0)
        s += QStringLiteral(" (") + QString::number(status) + u')';
    return s;
}

QString TradeLog::TagOf(const QString& message) {
    const auto m = InternalTag().match(message);
    if (!m.hasMatch())
        return QString();
    QString tag = m.captured(0).trimmed();
    // Drops the "#", leaving the bare eight characters that Keep compares.
    return tag.mid(1);
}

QString TradeLog::Clean(const QString& message) {
    QString s = message;
    s.remove(InternalTag());
    s.replace(QStringLiteral("  "), QStringLiteral(" "));
    return s.trimmed();
}

// Compares numbers, not text, so "0.1" equals "0.10". Text that does not parse equals nothing, not
// even itself.
bool TradeLog::SameLots(const QString& a, const QString& b) {
    const auto x = io::ParseInvariantDouble(a);
    const auto y = io::ParseInvariantDouble(b);
    return x && y && std::abs(*x - *y) < 1e-9;
}

QList<std::pair<QString, int>> TradeLog::Keep(const QList<Row>& rows, std::optional<qint64> windowMs) {
    const qint64 window = windowMs.value_or(DefaultKeepWindowMs);
    const QString server = QStringLiteral("server");
    QSet<QString> filledTags;
    QList<LocalFillNote> fills;
    // A full first pass is needed because the row that hides a server line may come before or
    // after it in the list.
    for (const Row& r : rows) {
        if (r.Source == server) {
            if (r.Message.size() > 12 && r.Message.startsWith(QLatin1String("Order filled:"))) {
                const QString tag = TagOf(r.Message);
                if (!tag.isEmpty())
                    filledTags.insert(tag);
            }
        } else {
            // Rows from any other source count as the terminal's own, but only those worded as a
            // fill can hide something.
            const auto m = LocalFill().match(r.Message);
            if (m.hasMatch())
                fills.append({m.captured(u"sym"), m.captured(u"side"), m.captured(u"lots"), r.At});
        }
    }
    // Each of our own fill lines stands for one fill: it hides at most one server line, so a genuine
    // second fill of the same size still shows.
    QList<bool> used(fills.size(), false);
    QList<std::pair<QString, int>> kept;
    for (int i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        // Own rows are kept word for word; only server rows are cleaned or dropped.
        if (r.Source != server) {
            kept.append({r.Message, i});
            continue;
        }
        const auto m = ServerTrade().match(r.Message);
        if (m.hasMatch()) {
            // A placed line is redundant once a filled line with the same tag is in the list,
            // whatever their order or distance in time. Without a tag it stays.
            if (m.captured(1) == QLatin1String("placed")) {
                const QString tag = TagOf(r.Message);
                if (!tag.isEmpty() && filledTags.contains(tag))
                    continue;
            } else {
                // Takes the first unused own fill with equal symbol, side and lots whose time lies
                // within the window in either direction. With the default window, an own fill at
                // 10:00:00 hides a server fill at 10:00:30 but not one at 10:00:31. A row without
                // a valid time is never paired.
                int match = -1;
                for (int f = 0; f < fills.size() && match < 0; ++f) {
                    const LocalFillNote& n = fills[f];
                    if (!used[f] && n.Symbol == m.captured(u"sym") && n.Side == m.captured(u"side")
                        && SameLots(n.Lots, m.captured(u"lots")) && n.At.isValid() && r.At.isValid()
                        && std::abs(n.At.msecsTo(r.At)) <= window)
                        match = f;
                }
                if (match >= 0) {
                    used[match] = true;
                    continue;
                }
            }
        }
        kept.append({Clean(r.Message), i});
    }
    return kept;
}

QList<TradeLog::Row> TradeLog::Collapse(const QList<Row>& rows, std::optional<qint64> windowMs) {
    QList<Row> out;
    for (const auto& [message, index] : Keep(rows, windowMs)) {
        // The index leads back to the source row, so its time and source survive while the message
        // may be the cleaned one.
        Row r = rows[index];
        r.Message = message;
        out.append(r);
    }
    return out;
}

// The ticket is the first "#" followed by at least five digits; without one the message is not a
// close row. "Position closed #123456" is an Event, and "SELL 0.10 EURUSD closed @ 1.1 #123456" is
// Own.
std::pair<QString, TradeLog::CloseRowKind> TradeLog::CloseRow(const QString& message) {
    if (message.isEmpty())
        return {QString(), CloseRowKind::None};
    const auto m = CloseTicketRx().match(message);
    if (!m.hasMatch())
        return {QString(), CloseRowKind::None};
    if (message.size() > 14 && message.startsWith(QLatin1String("Position closed")))
        return {m.captured(1), CloseRowKind::Event};
    // Text that begins with "Close" is excluded even if it contains the closed-at words.
    if (!message.contains(QLatin1String(" closed @ ")) || message.startsWith(QLatin1String("Close")))
        return {QString(), CloseRowKind::None};
    return {m.captured(1), CloseRowKind::Own};
}

// An own close line outranks an event line for the same ticket. A new event is skipped if either
// kind is already there; a new own line is skipped if an own one is there, and otherwise replaces
// the events. The returned indices point into lines and are filled only for Replace.
std::pair<QList<int>, TradeLog::CloseDecision> TradeLog::DecideClose(const QString& message,
                                                                     const QList<std::pair<QString, QDateTime>>& lines,
                                                                     const QDateTime& at, std::optional<qint64> windowMs) {
    const qint64 window = windowMs.value_or(DefaultCloseWindowMs);
    const auto [ticket, kind] = CloseRow(message);
    if (kind == CloseRowKind::None)
        return {{}, CloseDecision::Add};
    bool ownSeen = false;
    bool anySeen = false;
    QList<int> events;
    for (int i = 0; i < lines.size(); ++i) {
        const auto& [text, time] = lines[i];
        // Lines outside the window or without a valid time are not compared, so with an invalid
        // time for the new message the decision is Add.
        if (!time.isValid() || !at.isValid() || std::abs(time.msecsTo(at)) > window)
            continue;
        const auto [t, k] = CloseRow(text);
        if (k == CloseRowKind::None || t != ticket)
            continue;
        anySeen = true;
        if (k == CloseRowKind::Own)
            ownSeen = true;
        else
            events.append(i);
    }
    if (kind == CloseRowKind::Event)
        return {{}, anySeen ? CloseDecision::Skip : CloseDecision::Add};
    if (ownSeen)
        return {{}, CloseDecision::Skip};
    if (!events.isEmpty())
        return {events, CloseDecision::Replace};
    return {{}, CloseDecision::Add};
}

}  // namespace ondel::trading
