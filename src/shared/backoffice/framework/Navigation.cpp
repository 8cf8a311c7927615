/*
 * Decides which screen hosts a moved one, how the user steps back and which screen a record opens.
 * A moved screen can become a tab of its host: HomeOf leads from the old code to the new place,
 * TabsOf lists a host's tabs, and Kept reduces them to the allowed ones for the tab and badge
 * methods. ForAudit and ForNotification try their own rules first and then fall back on ForEntity.
 * The resulting link is a screen code with an id, and OpenWords words it from the same two values.
 */
#include "shared/backoffice/framework/Navigation.h"

namespace ondel::backoffice {

bool NavMerge::InSidebar(const QString& code) {
    // Holds each code that HomeOf moves, plus SEC, for which HomeOf gives no home. A screen added
    // to that table belongs here too, or it would stay in the sidebar beside its new host.
    static const QStringList off{"WAL", "LAR", "PSP", "SEC", "MIR", "RISK", "CRV", "CRP", "CRC"};
    return !off.contains(code, Qt::CaseInsensitive);
}

std::optional<NavMerge::Home> NavMerge::HomeOf(const QString& code) {
    // The second part of a home has to match a tab key in TabsOf, as BALANCES does under CLI. PLG
    // has no tabs there, so its two keys have no counterpart in that method.
    static const QList<std::pair<QString, Home>> moved{
        {"WAL", {"CLI", "BALANCES"}}, {"LAR", {"KYC", "APPLICATIONS"}}, {"CRV", {"KYC", "LEVERAGE"}},  {"CRP", {"IB", "PAYOUTS"}},
        {"CRC", {"CRL", "CLIENTS360"}}, {"PSP", {"CFG", "PAYMENTS"}},   {"MIR", {"PLG", "reverse"}}, {"RISK", {"PLG", "smartdealer"}},
    };
    for (const auto& [c, home] : moved)
        if (c.compare(code, Qt::CaseInsensitive) == 0)
            return home;
    return std::nullopt;
}

// The first tab is the host's own screen, and Kept and HostAllows rely on that position. The
// others carry the code of the screen they came from, which is the one asked about for access.
QList<NavMerge::Tab> NavMerge::TabsOf(const QString& host) {
    const QString h = host.toUpper();
    if (h == u"CLI")
        return {{"ACCOUNTS", "TRADING ACCOUNTS", "CLI"}, {"REGISTRATIONS", "REGISTRATIONS", "CLI"}, {"BALANCES", "ACCOUNT BALANCES", "WAL"}};
    if (h == u"KYC")
        return {{"REVIEW", "KYC", "KYC"}, {"APPLICATIONS", "ACCOUNT APPLICATIONS", "LAR"}, {"LEVERAGE", "LEVERAGE REQUESTS", "CRV"}};
    if (h == u"IB")
        return {{"PARTNERS", "PARTNERS", "IB"}, {"PAYOUTS", "PAYOUT REQUESTS", "CRP"}};
    if (h == u"CRL")
        return {{"LEADS", "LEADS", "CRL"}, {"CLIENTS360", "CLIENTS 360", "CRC"}};
    if (h == u"CFG")
        return {{"GENERAL", "SETTINGS", "CFG"}, {"PAYMENTS", "PAYMENT METHODS", "PSP"}};
    return {};
}

QList<NavMerge::Tab> NavMerge::Kept(const QString& host, const Allows& allows) {
    const QList<Tab> tabs = TabsOf(host);
    QList<Tab> kept;
    // The host's own tab can be refused while others stay: with only WAL allowed, CLI keeps just
    // BALANCES.
    for (qsizetype i = 0; i < tabs.size(); ++i)
        if (i == 0 ? allows(host) : allows(tabs[i].Code))
            kept.append(tabs[i]);
    return kept;
}

QList<std::pair<QString, QString>> NavMerge::TabsFor(const QString& host, const Allows& allows) {
    QList<std::pair<QString, QString>> out;
    for (const Tab& t : Kept(host, allows))
        out.append({t.Key, t.Label});
    return out;
}

bool NavMerge::HostAllows(const QString& code, const Allows& allows) {
    if (allows(code))
        return true;
    const QList<Tab> tabs = TabsOf(code);
    // Starts at 1 because the host's own code was refused above. One allowed tab is enough, so a
    // user with only CRP still gets into IB.
    for (qsizetype i = 1; i < tabs.size(); ++i)
        if (allows(tabs[i].Code))
            return true;
    return false;
}

// Only removes codes: a host that HostAllows admits through one of its tabs appears here only if
// the list already holds it.
QStringList NavMerge::Sidebar(const QStringList& allowed) {
    QStringList out;
    for (const QString& c : allowed)
        if (InSidebar(c))
            out.append(c);
    return out;
}

QStringList NavMerge::BadgeCodes(const QString& host, const Allows& allows) {
    // A code without tabs is returned without asking allows, whereas a host with tabs can end with
    // an empty list.
    if (TabsOf(host).isEmpty())
        return {host};
    QStringList out;
    for (const Tab& t : Kept(host, allows))
        out.append(t.Code);
    return out;
}

std::optional<NavStack::Entry> NavStack::Top() const {
    return _entries.isEmpty() ? std::nullopt : std::optional<Entry>(_entries.last());
}

std::optional<NavStack::Entry> NavStack::Pop() {
    // takeLast needs a non-empty list, so an empty stack answers with none.
    if (_entries.isEmpty())
        return std::nullopt;
    return _entries.takeLast();
}

NavStack::Entry NavStack::FromScreen(const QString& code, const QString& title) { return {Kind::Screen, code, title, {}, {}}; }

// The account number takes the title's place, so account 1001 reads "Back to client 1001", while
// the id goes along as the record.
NavStack::Entry NavStack::FromClient(const QString& accountId, const QString& accountNumber) {
    return {Kind::Client, QStringLiteral("CLI"), accountNumber, accountId, {}};
}

NavStack::Entry NavStack::FromSearch(const QString& code, const QString& title, const QString& query, const QString& recordId) {
    return {Kind::Search, code, title, recordId, query};
}

QString NavStack::Label(const std::optional<Entry>& e) {
    if (!e)
        return Fallback;
    switch (e->Kind) {
    case Kind::Client: return QStringLiteral("\u2190 Back to client ") + e->Title;
    case Kind::Search: return QStringLiteral("\u2190 Back to search");
    case Kind::Screen: break;
    }
    // Screen titles are lower-cased here and in Tip, but not in IconTip; a client's title is kept
    // as given.
    return QStringLiteral("\u2190 Back to ") + e->Title.toLower();
}

QString NavStack::IconTip(const std::optional<Entry>& e) {
    if (!e)
        return QStringLiteral("Back to Trading Accounts");
    switch (e->Kind) {
    case Kind::Client: return QStringLiteral("Back to client ") + e->Title;
    case Kind::Search: return QStringLiteral("Back to search");
    case Kind::Screen: break;
    }
    return QStringLiteral("Back to ") + e->Title;
}

QString NavStack::Tip(const std::optional<Entry>& e) {
    if (!e)
        return QStringLiteral("Back to the trading accounts list (Esc or Alt+Left).");
    switch (e->Kind) {
    case Kind::Client: return QStringLiteral("Back to the client you came from (Esc or Alt+Left).");
    case Kind::Search: return QStringLiteral("Back to the search results (Esc or Alt+Left).");
    case Kind::Screen: break;
    }
    return QStringLiteral("Back to ") + e->Title.toLower() + QStringLiteral(" (Esc or Alt+Left).");
}

// Brings spellings together: "TRADING_ACCOUNT" and "TradingAccount" both become "tradingaccount".
// Words compared with the result must therefore be lower case and without underscores. It edits a
// copy because remove works in place.
QString RecordLinks::Norm(const QString& s) { return QString(s).remove(u'_').toLower(); }

std::optional<RecordLink> RecordLinks::ForEntity(const QString& entityType, const QString& action, const QString& id) {
    const QString t = Norm(entityType);
    const auto is = [&t](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (t == QLatin1String(w))
                return true;
        return false;
    };
    // Stands in the id's place to name a tab instead of a record. OpenWords::For compares with the
    // same text, so the two must change together.
    static const QString transfers = QStringLiteral("tab:transfers");
    if (is({"account", "tradingaccount"}))
        return RecordLink{"CLI", id};
    if (is({"order", "dealingorder"}))
        return RecordLink{"DEAL", id};
    if (is({"position"})) {
        // The action tells whether the position is still open: STOP_OUT leads to DLS,
        // POSITION_OPENED to EXP. The test is case-sensitive; ForAudit passes the action in upper
        // case, ForNotification passes its type unchanged.
        const bool closed = action.contains(QLatin1String("CLOSE")) || action.contains(QLatin1String("VOID")) ||
                            action.contains(QLatin1String("DELETE")) || action.contains(QLatin1String("STOP"));
        return RecordLink{closed ? "DLS" : "EXP", id};
    }
    if (is({"transfer"}))
        return RecordLink{"DEP", transfers};
    if (is({"transaction", "fundsrequest"}))
        return RecordLink{"DEP", action.contains(QLatin1String("TRANSFER")) ? transfers : id};
    if (is({"kycrecord", "kycrequest", "clientkycrecord", "clientkycrequest"}))
        return RecordLink{"KYC", id};
    if (is({"liveaccountrequest"}))
        return RecordLink{"LAR", id};
    if (is({"symbol", "brokersymbol"}))
        return RecordLink{"SYM", id};
    if (is({"group"}))
        return RecordLink{"GRP", id};
    if (is({"admin", "adminuser"}))
        return RecordLink{"USR", id};
    if (is({"lead"}))
        return RecordLink{"CRM", id};
    if (is({"ibrelationship"}))
        return RecordLink{"IB", id};
    if (is({"paymentmethod"}))
        return RecordLink{"PSP", id};
    if (is({"mirrorrule"}))
        return RecordLink{"MIR", id};
    if (is({"liquidityprovider"}))
        return RecordLink{"LP", id};
    // With no id in the link, OpenWords gives "Open Liquidity providers" and not the wording for a
    // single one.
    if (is({"lproutingrule"}))
        return RecordLink{"LP", {}};
    if (is({"risk", "risksettings"}))
        return RecordLink{"RISK", {}};
    if (is({"settings", "broker"}))
        return RecordLink{"CFG", {}};
    if (is({"pricesource"}))
        return RecordLink{"FEED", {}};
    return std::nullopt;
}

std::optional<RecordLink> RecordLinks::ForAudit(const QString& entityType, const QString& action, const QString& entityId,
                                                const QString& accountNumber) {
    const QString a = action.toUpper();
    // The action prefixes come before the entity type, so a RISK_ action on an account opens RISK
    // and not the client.
    if (a.startsWith(QLatin1String("RISK_")))
        return RecordLink{"RISK", {}};
    // When the entity is the broker, its id names no order, so the link opens DEAL without one.
    if (a.startsWith(QLatin1String("DEALING_")))
        return RecordLink{"DEAL", Norm(entityType) == u"broker" ? QString() : entityId};
    // An audited order opens its client, found by account number instead of id. Without a number
    // it falls through to ForEntity and opens DEAL with the order's id.
    if (Norm(entityType) == u"order" && !accountNumber.isEmpty())
        return RecordLink{"CLI", accountNumber};
    return ForEntity(entityType, a, entityId);
}

std::optional<RecordLink> RecordLinks::ForNotification(const QString& type, const QString& entityType, const QString& entityId) {
    static const QList<std::pair<QStringList, QString>> byType{
        {{"NEW_LEAD"}, "CRM"},
        {{"SUPPORT_TICKET"}, "CRT"},
        {{"KYC_SUBMITTED", "CLIENT_KYC_SUBMITTED"}, "KYC"},
        {{"FUNDS_REQUEST", "FUNDS_REQUESTED", "DEPOSIT_REQUESTED", "WITHDRAWAL_REQUESTED"}, "DEP"},
        {{"DEALER_ACTIVITY", "DEALING_ORDER_PENDING"}, "DEAL"},
        {{"LIVE_ACCOUNT_REQUESTED"}, "LAR"},
        {{"LEVERAGE_CHANGE_REQUESTED"}, "CRV"},
        {{"IB_PAYOUT_REQUESTED"}, "CRP"},
        {{"MIRROR_KILL_SWITCH"}, "MIR"},
        {{"PASSWORD_RESET_REQUESTED"}, "CLI"},
        {{"ADMIN_PASSWORD_RESET_REQUESTED"}, "USR"},
    };
    // Types must match exactly, letter case included. A match wins over the entity type, so
    // NEW_LEAD opens CRM whatever entity it names.
    for (const auto& [types, code] : byType)
        if (types.contains(type))
            return RecordLink{code, entityId};
    if (type.startsWith(QLatin1String("COVERAGE_")))
        return RecordLink{"DEAL", entityId};
    // The type stands in for the action, so POSITION_CLOSED on a position opens DLS.
    return ForEntity(entityType, type, entityId);
}

QString OpenWords::For(const QString& code, const QString& id) {
    // DEP, LP and DEAL are worded by their id as well, so they are settled before the table, which
    // knows only codes.
    if (code == u"DEP")
        return id == u"tab:transfers" ? QStringLiteral("Open Transfers") : QStringLiteral("Open deposit / withdrawal");
    if (code == u"LP")
        return id.isEmpty() ? QStringLiteral("Open Liquidity providers") : QStringLiteral("Open liquidity provider");
    if (code == u"DEAL")
        return id.isEmpty() ? QStringLiteral("Open Dealing") : QStringLiteral("Open in Dealing");
    static const QList<std::pair<QString, QString>> words{
        {"CLI", "Open client"},        {"CRM", "Open lead"},           {"CFG", "Open Settings"},
        {"KYC", "Review KYC"},         {"LAR", "Open account application"}, {"DLS", "Open closed trade"},
        {"MIR", "Open reverse rule"},  {"USR", "Open team member"},    {"EXP", "Open in Live exposure"},
        {"SYM", "Open symbol"},        {"GRP", "Open group"},          {"PSP", "Open payment method"},
        {"IB", "Open partner"},        {"FEED", "Open Price feed health"}, {"RISK", "Open Risk"},
    };
    for (const auto& [c, word] : words)
        if (c == code)
            return word;
    // Codes outside the table, such as CRT from a support ticket, get this general wording.
    return QStringLiteral("Open the record");
}

QString ReadStates::Label(ReadState s) {
    switch (s) {
    case ReadState::NoAccess: return QStringLiteral("NO ACCESS");
    case ReadState::Unavailable: return QStringLiteral("UNAVAILABLE");
    case ReadState::Ok: break;
    }
    // Ok needs no label and gives an empty string.
    return {};
}

}  // namespace ondel::backoffice
