#include "BrokerConfig.h"
#include "Secrets.h"
#include "StaffOps.h"

#include "shared/io/JsonWriter.h"

#include <QMap>

#include <cmath>

using Method = QHttpServerRequest::Method;
using ondel::io::JsonElement;
using ondel::io::JsonWriter;

// The coverage (hedge) book: which account holds the hedge legs, the client net against the legs per symbol,
// hedging it, closing legs, the hedge log, orders on the coverage account, automatic hedging and the A-book /
// B-book split. Hedge legs are the coverage account's own positions in the book; no provider is involved.
namespace {

constexpr int HedgeRowCap = 100;   // rows of the hedge log one answer carries at most

double CoverageRound(double lots) { return std::round(lots * 100) / 100; }
QString CoverageLots(double lots) { return QString::number(CoverageRound(lots), 'f', 2); }

struct CoverageNet {
    int Positions = 0;
    double ClientBuy = 0, ClientSell = 0;
    double LegBuy = 0, LegSell = 0;
    QList<const Position*> Legs;

    double ClientNet() const { return CoverageRound(ClientBuy - ClientSell); }
    double HedgedNet() const { return CoverageRound(LegBuy - LegSell); }
    double Unhedged() const { return CoverageRound(ClientNet() - HedgedNet()); }
};

// Open client volume and hedge legs per symbol name.
QMap<QString, CoverageNet> CoverageNets(Broker& broker) {
    const QString coverage = BrokerConfig::Of(broker).CoverageAccount;
    QMap<QString, CoverageNet> nets;
    for (const Position& p : broker.Book->AllPositions()) {
        if (!p.Open)
            continue;
        CoverageNet& n = nets[p.Symbol];
        if (!coverage.isEmpty() && p.Account == coverage) {
            (p.IsBuy ? n.LegBuy : n.LegSell) += p.Volume;
            n.Legs.append(&p);
        } else {
            ++n.Positions;
            (p.IsBuy ? n.ClientBuy : n.ClientSell) += p.Volume;
        }
    }
    return nets;
}

int CoverageOpenLegs(Broker& broker) {
    const QString coverage = BrokerConfig::Of(broker).CoverageAccount;
    int legs = 0;
    for (const Position& p : broker.Book->AllPositions())
        legs += p.Open && !coverage.isEmpty() && p.Account == coverage ? 1 : 0;
    return legs;
}

QByteArray CoverageState(Broker& broker) {
    const QString coverage = BrokerConfig::Of(broker).CoverageAccount;
    JsonWriter w;
    w.BeginObject().Key("coverageAccountId").String(coverage).Key("coverageAccountNumber").String(coverage);
    w.Key("openLegs").Int(CoverageOpenLegs(broker)).Key("candidates").BeginArray();
    for (const Account& a : broker.Accounts.All()) {
        int open = 0;
        for (const Position& p : broker.Book->AllPositions())
            open += p.Open && p.Account == a.Number ? 1 : 0;
        w.BeginObject().Key("id").String(a.Number).Key("accountNumber").String(a.Number).Key("fullName").String(a.FullName);
        w.Key("balance").Double(std::round(a.Balance * 100) / 100).Key("openPositions").Int(open).EndObject();
    }
    w.EndArray().EndObject();
    return w.Take();
}

// One hedge order on the coverage account at the market, logged in the hedge log; the book's answer.
Reply CoverageOrder(Broker& broker, const QString& symbol, const QString& side, const QString& volume, const JsonElement& extra,
                    const QString& reason) {
    BrokerConfig& config = BrokerConfig::Of(broker);
    JsonWriter w;
    w.BeginObject().Key("idempotencyKey").String(RandomToken(12)).Key("symbol").String(symbol).Key("side").String(side);
    w.Key("volume").String(volume).Key("source").String("HEDGE");
    for (const auto& [name, value] : extra.Members())
        w.Key(name).Element(value);
    if (!extra.Has(u"type"))
        w.Key("type").String("MARKET");
    w.EndObject();
    const Reply r = broker.Book->PlaceOrder(config.CoverageAccount, ondel::io::ParseJson(w.Take()), QString());
    const JsonElement answer = ondel::io::ParseJson(r.Body);
    const JsonElement position = answer["position"];
    JsonWriter log;
    log.BeginObject().Key("id").String(config.NewId("hedge-")).Key("createdAt").String(TradingBook::IsoTime(TradingBook::NowMs()));
    log.Key("accountNumber").String(config.CoverageAccount).Key("positionTicket").String(position.IsObject() ? position["ticket"].RawNumber() : QString());
    log.Key("symbol").String(symbol).Key("side").String(side).Key("kind").String("OPEN").Key("reason").String(reason).Key("volume").String(volume);
    log.Key("outcome").String(r.Status == 200 ? "FILLED" : answer["error"].String());
    log.Key("filledVolume").String(r.Status == 200 ? volume : QStringLiteral("0")).Key("providers").BeginArray().EndArray().EndObject();
    config.Hedges.prepend(log.Take());
    return r;
}

std::optional<Reply> CoverageNeeded(Broker& broker) {
    if (BrokerConfig::Of(broker).CoverageAccount.isEmpty())
        return Reply::Error(409, "NO_COVERAGE_ACCOUNT", "Choose the coverage account first");
    return std::nullopt;
}

Reply CoverageHedge(Broker& broker, StaffCall& staff) {
    const JsonElement& b = staff.Http.Body;
    if (auto unknown = ConfigUnknownField(b, {"symbols"}))
        return *unknown;
    if (b.Has(u"symbols") && (!b["symbols"].IsArray() || b["symbols"].Size() == 0))
        return StaffFieldError(QStringLiteral("symbols"), QStringLiteral("at least one symbol; send {} for every symbol"));
    if (auto refusal = CoverageNeeded(broker))
        return *refusal;
    const QMap<QString, CoverageNet> nets = CoverageNets(broker);
    QStringList symbols;
    for (const JsonElement& s : b["symbols"].Items())
        symbols.append(s.String());
    if (!b.Has(u"symbols"))
        for (auto it = nets.cbegin(); it != nets.cend(); ++it)
            if (it.value().Unhedged() != 0)
                symbols.append(it.key());
    int created = 0, failed = 0;
    JsonWriter w;
    w.BeginObject().Key("results").BeginArray();
    for (const QString& symbol : symbols) {
        const CoverageNet n = nets.value(symbol);
        const double lots = n.Unhedged();
        const QString side = lots >= 0 ? QStringLiteral("BUY") : QStringLiteral("SELL");
        w.BeginObject().Key("symbol").String(symbol).Key("side").String(side).Key("clients").Int(n.Positions).Key("lots").Double(std::abs(lots));
        if (!broker.Prices->Find(symbol) || lots == 0) {
            w.Key("error").String(broker.Prices->Find(symbol) ? "nothing to hedge" : "unknown symbol").EndObject();
            ++failed;
            continue;
        }
        const Reply r = CoverageOrder(broker, symbol, side, CoverageLots(std::abs(lots)), JsonElement(), QStringLiteral("HEDGE_SYMBOLS"));
        const JsonElement answer = ondel::io::ParseJson(r.Body);
        if (r.Status == 200) {
            ++created;
            w.Key("legTicket").Element(answer["position"]["ticket"]).Key("price").Element(answer["position"]["openPrice"]);
        } else {
            ++failed;
            w.Key("error").String(answer["error"].String());
        }
        w.EndObject();
    }
    w.EndArray().Key("legsCreated").Int(created).Key("failed").Int(failed).EndObject();
    ConfigAudit(broker, staff, QStringLiteral("HEDGE_SYMBOLS"), QStringLiteral("Client net hedged"), QStringLiteral("COVERAGE"),
                BrokerConfig::Of(broker).CoverageAccount, symbols.join(u','));
    return Reply::Json(w.Take());
}

Reply CoverageCloseLegs(Broker& broker, StaffCall& staff) {
    const JsonElement& b = staff.Http.Body;
    if (auto refusal = ConfigCheck(b, {{"symbol", ConfigKind::Text}}))
        return *refusal;
    if (auto refusal = CoverageNeeded(broker))
        return *refusal;
    const QString coverage = BrokerConfig::Of(broker).CoverageAccount;
    const QString symbol = b["symbol"].String();
    QList<Position> legs;
    for (const Position& p : broker.Book->AllPositions())
        if (p.Open && p.Account == coverage && (symbol.isEmpty() || p.Symbol == symbol))
            legs.append(p);
    int closed = 0;
    JsonWriter w;
    w.BeginObject().Key("coverageAccountNumber").String(coverage);
    if (b.Has(u"symbol"))
        w.Key("symbol").String(symbol);
    w.Key("legs").BeginArray();
    for (const Position& p : legs) {
        const Reply r = broker.Book->ClosePosition(coverage, p.Id, JsonElement(), QString(), false);
        const JsonElement answer = ondel::io::ParseJson(r.Body);
        w.BeginObject().Key("positionId").String(p.Id).Key("ticket").Int(p.Ticket).Key("symbol").String(p.Symbol);
        w.Key("side").String(p.IsBuy ? "BUY" : "SELL").Key("lots").Double(CoverageRound(p.Volume)).Key("closed").Bool(r.Status == 200);
        if (r.Status == 200) {
            ++closed;
            w.Key("closePrice").Element(answer["transaction"]["closePrice"]).Key("realizedPnl").String(StaffMoney(answer["transaction"]["amount"].Double().value_or(0)));
        } else {
            w.Key("error").String(answer["error"].String());
        }
        w.EndObject();
    }
    w.EndArray().Key("requested").Int(legs.size()).Key("successful").Int(closed).Key("failed").Int(legs.size() - closed).EndObject();
    ConfigAudit(broker, staff, QStringLiteral("HEDGE_LEGS_CLOSED"), QStringLiteral("Hedge legs closed"), QStringLiteral("COVERAGE"), coverage, symbol);
    return Reply::Json(w.Take());
}

QByteArray CoverageBookJson(Broker& broker, const QString& range) {
    const QString coverage = BrokerConfig::Of(broker).CoverageAccount;
    const QMap<QString, CoverageNet> nets = CoverageNets(broker);
    int positions = 0, unhedgedPositions = 0, legs = 0;
    JsonWriter symbols;
    symbols.BeginArray();
    for (auto it = nets.cbegin(); it != nets.cend(); ++it) {
        const CoverageNet& n = it.value();
        positions += n.Positions;
        legs += int(n.Legs.size());
        if (n.Unhedged() != 0)
            unhedgedPositions += n.Positions;
        symbols.BeginObject().Key("symbol").String(it.key()).Key("positions").Int(n.Positions).Key("buyLots").Double(CoverageRound(n.ClientBuy));
        symbols.Key("sellLots").Double(CoverageRound(n.ClientSell)).Key("netLots").Double(n.ClientNet()).Key("hedgedLots").Double(n.HedgedNet());
        symbols.Key("unhedgedLots").Double(n.Unhedged()).Key("hedgeAccount").BeginObject().Key("buyLots").Double(CoverageRound(n.LegBuy));
        symbols.Key("sellLots").Double(CoverageRound(n.LegSell)).Key("netLots").Double(n.HedgedNet()).Key("legs").BeginArray();
        for (const Position* p : n.Legs)
            symbols.BeginObject().Key("positionId").String(p->Id).Key("ticket").Int(p->Ticket).Key("side").String(p->IsBuy ? "BUY" : "SELL")
                .Key("lots").Double(CoverageRound(p->Volume)).Key("openPrice").Double(p->OpenPrice).EndObject();
        symbols.EndArray().EndObject().EndObject();
    }
    symbols.EndArray();
    JsonWriter w;
    w.BeginObject().Key("asOf").String(TradingBook::IsoTime(TradingBook::NowMs())).Key("range").String(range);
    w.Key("hedgeAccountId").String(coverage).Key("positions").Int(positions).Key("unhedgedPositions").Int(unhedgedPositions);
    w.Key("legs").Int(legs).Key("symbols").Element(ondel::io::ParseJson(symbols.Take()));
    static const QHash<QString, int> rangeDays{{"1D", 1}, {"5D", 5}, {"7D", 7}, {"1M", 30}};
    if (const auto days = rangeDays.constFind(range); days != rangeDays.cend()) {
        // The stand-in books no dealer P/L: the range is answered with no currency rows.
        const qint64 now = TradingBook::NowMs();
        w.Key("dealerPnl").BeginObject().Key("range").BeginObject().Key("key").String(range);
        w.Key("from").String(TradingBook::IsoTime(now - qint64(*days) * 86'400'000)).Key("to").String(TradingBook::IsoTime(now)).EndObject();
        w.Key("byCurrency").BeginArray().EndArray().Key("unpriced").Int(0).EndObject();
    }
    w.EndObject();
    return w.Take();
}

}  // namespace

Reply CoverageAutoHedge(Broker& broker, StaffCall& staff) {
    if (!StaffRouter::Allows(*staff.User, StaffFamily::Config))
        return StaffRefusal(QStringLiteral("FORBIDDEN"), StaffRouter::Label(StaffFamily::Config));
    if (auto refusal = ConfigCheck(staff.Http.Body, {{"autoHedge", ConfigKind::Flag}}))
        return *refusal;
    StaffOps& ops = StaffOps::Of(broker);
    ops.AutoHedge = *staff.Http.Body["autoHedge"].Bool();
    ConfigAudit(broker, staff, QStringLiteral("AUTO_HEDGE_TOGGLED"), ops.AutoHedge ? QStringLiteral("Auto hedge on") : QStringLiteral("Auto hedge off"),
                QStringLiteral("DESK"), QStringLiteral("desk"), {});
    JsonWriter w;
    w.BeginObject().Key("dealerOn").Bool(ops.DealerOn).Key("autoHedge").Bool(ops.AutoHedge).EndObject();
    return Reply::Json(w.Take());
}

void RegisterCoverageRoutes(StaffRouter& router, Broker& broker) {
    router.Add({Method::Get, "/api/manage/coverage/account", StaffFamily::ConfigRead, [&broker](StaffCall&) { return Reply::Json(CoverageState(broker)); }});
    router.Add({Method::Put, "/api/manage/coverage/account", StaffFamily::Config, [&broker](StaffCall& staff) {
        if (auto refusal = ConfigCheck(staff.Http.Body, {{"accountId", ConfigKind::Text}}))
            return *refusal;
        const QString target = staff.Http.Body["accountId"].String();
        if (!broker.Accounts.Find(target))
            return Reply::Error(404, "ACCOUNT_NOT_FOUND", "No such account");
        BrokerConfig& config = BrokerConfig::Of(broker);
        if (target != config.CoverageAccount && CoverageOpenLegs(broker) > 0)
            return Reply::Error(409, "COVERAGE_HAS_OPEN_LEGS", QString());
        if (target != config.CoverageAccount) {
            config.CoverageAccount = target;
            ConfigAudit(broker, staff, QStringLiteral("COVERAGE_ACCOUNT_CHANGED"), QStringLiteral("Coverage account changed"),
                        QStringLiteral("ACCOUNT"), target, {});
        }
        return Reply::Json(CoverageState(broker));
    }});
    router.Add({Method::Get, "/api/manage/coverage/book", StaffFamily::ConfigRead, [&broker](StaffCall& staff) {
        // The dealer P/L range keys of the hedge book ("1D" … "1M") next to the older list keys.
        static const QStringList ranges{"today", "7d", "30d", "all", "1D", "5D", "7D", "1M"};
        const QString range = staff.Http.Query(QStringLiteral("range"));
        if (!ranges.contains(range))
            return StaffFieldError(QStringLiteral("range"), QStringLiteral("1D, 5D, 7D, 1M, today, 7d, 30d or all"));
        return Reply::Json(CoverageBookJson(broker, range));
    }});
    router.Add({Method::Post, "/api/manage/coverage/hedge-symbols", StaffFamily::Config, [&broker](StaffCall& staff) { return CoverageHedge(broker, staff); }});
    router.Add({Method::Post, "/api/manage/coverage/close-legs", StaffFamily::Config, [&broker](StaffCall& staff) { return CoverageCloseLegs(broker, staff); }});
    router.Add({Method::Get, "/api/manage/hedges", StaffFamily::ConfigRead, [&broker](StaffCall& staff) {
        bool ok = false;
        const int limit = staff.Http.Query(QStringLiteral("limit")).toInt(&ok);
        if (!ok || limit < 1)
            return StaffFieldError(QStringLiteral("limit"), QStringLiteral("a whole number of at least 1"));
        const BrokerConfig& config = BrokerConfig::Of(broker);
        const qsizetype shown = std::min<qsizetype>({qsizetype(limit), HedgeRowCap, config.Hedges.size()});
        const QMap<QString, CoverageNet> nets = CoverageNets(broker);
        bool unhedged = false;
        JsonWriter w;
        w.BeginObject().Key("waiting").Int(0).Key("needsAttention").Int(0).Key("exposure").BeginArray();
        for (auto it = nets.cbegin(); it != nets.cend(); ++it) {
            unhedged = unhedged || it.value().Unhedged() != 0;
            w.BeginObject().Key("symbol").String(it.key()).Key("clientNetLots").String(CoverageLots(it.value().ClientNet()));
            w.Key("hedgedNetLots").String(CoverageLots(it.value().HedgedNet())).Key("unhedgedLots").String(CoverageLots(it.value().Unhedged())).EndObject();
        }
        w.EndArray().Key("hedges").BeginArray();
        for (qsizetype i = 0; i < shown; ++i)
            w.Element(ondel::io::ParseJson(config.Hedges[i]));
        w.EndArray().Key("routes").BeginArray();
        for (const QByteArray& g : broker.Office->Groups) {
            const JsonElement group = ondel::io::ParseJson(g);
            const QString category = group["category"].String();
            w.BeginObject().Key("groupId").Element(group["id"]).Key("name").Element(group["name"]).Key("category").String(category);
            w.Key("route").String(category == u"A_BOOK" ? "LIQUIDITY_PROVIDER" : category == u"COVERAGE" ? "HEDGE_ACCOUNT" : "INTERNAL");
            w.Key("autoHedge").Bool(StaffOps::Of(broker).AutoHedge).EndObject();
        }
        w.EndArray().Key("unhedged").Bool(unhedged).EndObject();
        Reply r = Reply::Json(w.Take());
        r.With("x-total-count", QByteArray::number(config.Hedges.size())).With("x-row-limit", QByteArray::number(HedgeRowCap));
        r.With("x-truncated", shown < std::min<qsizetype>(limit, config.Hedges.size()) ? "true" : "false");
        return r;
    }});
    router.Add({Method::Post, "/api/manage/coverage/orders", StaffFamily::Config, [&broker](StaffCall& staff) {
        const JsonElement& b = staff.Http.Body;
        if (auto refusal = ConfigCheck(b, {{"symbol", ConfigKind::Text}, {"side", ConfigKind::Text}, {"volume", ConfigKind::Decimal},
                                           {"type", ConfigKind::TextOrNull}, {"price", ConfigKind::Decimal}, {"slPrice", ConfigKind::Decimal},
                                           {"tpPrice", ConfigKind::Decimal}}))
            return *refusal;
        if (auto refusal = CoverageNeeded(broker))
            return *refusal;
        QList<std::pair<QString, JsonElement>> extra;
        for (const char* key : {"type", "price", "slPrice", "tpPrice"})
            if (!b[key].IsUndefined() && !b[key].IsNull())
                extra.append({QString::fromLatin1(key), b[key]});
        const Reply r = CoverageOrder(broker, b["symbol"].String(), b["side"].String(), b["volume"].String(),
                                      ondel::io::ParseJson(ConfigMerge("{}", extra)), QStringLiteral("MANUAL"));
        if (r.Status == 200)
            ConfigAudit(broker, staff, QStringLiteral("COVERAGE_ORDER"), QStringLiteral("Coverage order placed"), QStringLiteral("COVERAGE"),
                        BrokerConfig::Of(broker).CoverageAccount, b["symbol"].String());
        return r;
    }});
    router.Add({Method::Get, "/api/manage/liquidity", StaffFamily::ConfigRead, [&broker](StaffCall&) {
        const QString coverage = BrokerConfig::Of(broker).CoverageAccount;
        QMap<QString, std::pair<double, double>> books;
        for (const Position& p : broker.Book->AllPositions()) {
            if (!p.Open || p.Account == coverage)
                continue;
            auto& ab = books[p.Symbol];
            (StaffOps::Of(broker).BookedA.contains(p.Id) ? ab.first : ab.second) += p.Volume;
        }
        JsonWriter w;
        w.BeginArray();
        for (auto it = books.cbegin(); it != books.cend(); ++it)
            w.BeginObject().Key("symbol").String(it.key()).Key("aBookVolume").Double(CoverageRound(it.value().first))
                .Key("bBookVolume").Double(CoverageRound(it.value().second)).EndObject();
        w.EndArray();
        return Reply::Json(w.Take());
    }});
}
