/*
 * Supplies the labels, texts and request bodies for the manual risk marks, and tracks what a
 * client page must reload. Action ids tie the first half together: Actions picks them from the
 * row's state, and ButtonText and Body look them up. In the second half Note gathers stale parts
 * from events until Take hands them over and starts afresh.
 */
#include "shared/backoffice/accounts/RdrMarks.h"

namespace ondel::backoffice {

// Offers one action of each pair, the one that reverses the row's current state, followed by the
// note.
QList<std::pair<QString, QString>> RdrMarks::Actions(const RiskRadarRow& row) {
    return {row.Flagged ? std::pair{QStringLiteral("unflag"), RemoveFlagLabel} : std::pair{QStringLiteral("flag"), FlagLabel},
            row.Whitelisted ? std::pair{QStringLiteral("unwhitelist"), RemoveWhitelistLabel} : std::pair{QStringLiteral("whitelist"), WhitelistLabel},
            {QStringLiteral("note"), NoteLabel}};
}

QString RdrMarks::ButtonText(const QString& id) {
    if (id == u"flag")
        return QStringLiteral("FLAG");
    if (id == u"unflag")
        return QStringLiteral("REMOVE FLAG");
    if (id == u"whitelist")
        return QStringLiteral("WHITELIST");
    if (id == u"unwhitelist")
        return QStringLiteral("REMOVE WHITELIST");
    if (id == u"note")
        return QStringLiteral("EDIT NOTE");
    return id.toUpper();
}

QString RdrMarks::FlagDetail(bool on) {
    return on ? QStringLiteral("The account stays in Flagged and in the badge, whatever the patterns say.")
              : QStringLiteral("The flag is removed. The account is flagged only if a pattern says so.");
}

QString RdrMarks::WhitelistDetail(bool on) {
    return on ? QStringLiteral("The account is never counted as flagged (the patterns still show). It is no longer flagged by hand.")
              : QStringLiteral("The account counts as flagged again when a pattern says so.");
}

// The whitelist outranks everything. A manual flag shows as FLAGGED only when FlagCount is zero; a
// flagged row with a count of 1 shows LOW, and 3 or more shows HIGH.
std::pair<QString, QString> RdrMarks::Score(const RiskRadarRow& row) {
    if (row.Whitelisted)
        return {QStringLiteral("WHITELISTED"), QStringLiteral("ok")};
    const int n = row.FlagCount();
    if (row.Flagged && n == 0)
        return {QStringLiteral("FLAGGED"), QStringLiteral("bad")};
    switch (n) {
    case 0:
        return {};
    case 1:
        return {QStringLiteral("LOW"), QStringLiteral("info")};
    case 2:
        return {QStringLiteral("MED"), QStringLiteral("wait")};
    default:
        return {QStringLiteral("HIGH"), QStringLiteral("bad")};
    }
}

// Setting one mark also clears the other, so an account does not end up with both. Removing a mark
// sends only its own field.
api::JsonBody::Object RdrMarks::Body(const QString& id) {
    if (id == u"flag")
        return {{QStringLiteral("flagged"), true}, {QStringLiteral("whitelisted"), false}};
    if (id == u"unflag")
        return {{QStringLiteral("flagged"), false}};
    if (id == u"whitelist")
        return {{QStringLiteral("whitelisted"), true}, {QStringLiteral("flagged"), false}};
    if (id == u"unwhitelist")
        return {{QStringLiteral("whitelisted"), false}};
    return {};
}

void Client360Reload::Note(const QString& entity, const QString& eventAccountId, const QString& pageAccountId) {
    Client360Parts parts;
    if (entity == u"order")
        parts = Client360Parts::Positions | Client360Parts::Deals;
    else if (entity == u"position")
        parts = Client360Parts::Positions | Client360Parts::Deals | Client360Parts::Ledger | Client360Parts::Equity;
    else if (entity == u"account")
        parts = Client360Parts::Ledger | Client360Parts::Equity;
    else
        return;
    // Set even when the event concerns another account: Take then returns None instead of falling
    // back to a full reload. Unknown entities return earlier and leave this unset.
    _noted = true;
    // A missing id on either side counts as a match, so the page reloads rather than risk staying
    // stale. Parts add up: an order and then a position event leave Positions, Deals, Ledger and
    // Equity pending.
    if (eventAccountId.isEmpty() || pageAccountId.isEmpty() || eventAccountId == pageAccountId)
        _pending = _pending | parts;
}

Client360Parts Client360Reload::Take() {
    // Security and Risk are never noted above, so they are reloaded only through All.
    const Client360Parts parts = _noted ? _pending : Client360Parts::All;
    _pending = Client360Parts::None;
    _noted = false;
    return parts;
}

}  // namespace ondel::backoffice
