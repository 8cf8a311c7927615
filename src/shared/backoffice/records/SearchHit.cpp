/*
 * Flattens a search answer with its separate arrays into one list of hits for display. Ticket hits
 * are built first and their ids remembered; the other arrays then go through a shared helper that
 * skips those ids. Each kind supplies a small function that composes its title and detail from the
 * JSON fields. The order of the calls is the order of the result.
 */
#include "shared/backoffice/records/SearchHit.h"

#include "shared/api/records/RecordFields.h"

#include <QSet>

namespace ondel::backoffice {

namespace f = api::fields;

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

QString Joined(const io::JsonElement& e, QStringView a, QStringView b, const QString& glue) {
    return f::Text(e, a) + glue + f::Text(e, b);
}

}  // namespace

SearchHit SearchHit::FromTicket(const TicketHit& t) {
    // Any type other than position or order, an empty one included, becomes DEAL.
    const QString kind = t.Type == u"position" ? QStringLiteral("POS") : t.Type == u"order" ? QStringLiteral("ORD")
                                                                                              : QStringLiteral("DEAL");
    QStringList detail;
    // For a deleted ticket the word DELETED takes the place of the status, so the two are not
    // shown together.
    for (const QString& part : {t.AccountNumber, t.Entry, t.Deleted ? QStringLiteral("DELETED") : t.Status})
        if (!part.isEmpty())
            detail.append(part);
    // Ticket 42, side BUY and symbol EURUSD give "#42 BUY EURUSD". Trimming removes the spaces
    // left at the end when side and symbol are empty, giving "#42".
    SearchHit hit{kind, t.Id, t.AccountId,
                  (u'#' + QString::number(t.Ticket) + u' ' + t.Side + u' ' + t.Symbol).trimmed(), detail.join(kDot), t};
    return hit;
}

QList<SearchHit> SearchHit::ListFromJson(const io::JsonElement& answer) {
    QList<SearchHit> hits;
    // Holds ticket ids only, so it doesn't remove duplicates among tickets or between the other
    // arrays.
    QSet<QString> ticketIds;
    const io::JsonElement tickets = answer.Get(u"tickets");
    // The array test in the condition makes a missing or mistyped member count as no tickets.
    for (int i = 0; tickets.IsArray() && i < tickets.Size(); ++i) {
        hits.append(FromTicket(TicketHit::FromJson(tickets.At(i))));
        ticketIds.insert(hits.last().Id);
    }
    // Must run after the ticket loop, because it filters against the finished id set. A position
    // "p1" already found by ticket is built here, then dropped.
    const auto bucket = [&](QStringView key, auto&& make) {
        const io::JsonElement array = answer.Get(key);
        for (int i = 0; array.IsArray() && i < array.Size(); ++i) {
            SearchHit hit = make(array.At(i));
            if (!ticketIds.contains(hit.Id))
                hits.append(std::move(hit));
        }
    };
    const QString blank = QStringLiteral(" ");
    bucket(u"accounts", [&](const io::JsonElement& e) {
        // An account is its own owner, so its id fills both Id and AccountId. The closing empty
        // braces leave Ticket unset.
        return SearchHit{QStringLiteral("CLI"), f::Text(e, u"id"), f::Text(e, u"id"), f::Text(e, u"accountNumber"),
                         f::Text(e, u"fullName") + kDot + f::Text(e, u"email") + kDot + f::Text(e, u"accountMode"), {}};
    });
    bucket(u"orders", [&](const io::JsonElement& e) {
        return SearchHit{QStringLiteral("ORD"), f::Text(e, u"id"), f::Text(e, u"accountId"),
                         f::Text(e, u"side") + blank + f::Text(e, u"type") + blank + f::Text(e, u"symbol"),
                         Joined(e, u"accountNumber", u"status", kDot), {}};
    });
    bucket(u"positions", [&](const io::JsonElement& e) {
        return SearchHit{QStringLiteral("POS"), f::Text(e, u"id"), f::Text(e, u"accountId"), Joined(e, u"side", u"symbol", blank),
                         Joined(e, u"accountNumber", u"status", kDot), {}};
    });
    bucket(u"transactions", [&](const io::JsonElement& e) {
        return SearchHit{QStringLiteral("TRX"), f::Text(e, u"id"), f::Text(e, u"accountId"), Joined(e, u"type", u"amount", blank),
                         Joined(e, u"accountNumber", u"status", kDot), {}};
    });
    bucket(u"symbols", [&](const io::JsonElement& e) {
        // A symbol belongs to no account, so AccountId stays empty.
        return SearchHit{QStringLiteral("SYM"), f::Text(e, u"id"), QString(), f::Text(e, u"name"), f::Text(e, u"category"), {}};
    });
    return hits;
}

}  // namespace ondel::backoffice
