/*
 * Serves the staff routes that read and change trading groups, which are kept as JSON texts in
 * broker.Office->Groups and looked up by id on each call. Pricing, allowed symbols and leverage
 * previews sit apart in BrokerConfig, keyed by group. Handlers check the whole request before they
 * write, so a refused one changes no group. Applying a leverage takes two calls: the GET records
 * the accounts and leverages the session saw, and the POST changes only those still the same.
 * GroupMoveOf works out the effect of moving a single account, for the preview route here and for
 * callers elsewhere.
 */
#include "BrokerConfig.h"
#include "StaffOps.h"

#include "shared/io/JsonWriter.h"

#include <cmath>

using Method = QHttpServerRequest::Method;
using ondel::io::JsonElement;
using ondel::io::JsonWriter;

// Trading groups: the groups themselves, their per-symbol pricing and allowed symbols, halt and close-only,
// the group leverage applied to its accounts and the preview of moving one account into a group. Everyone
// on the staff reads; only a broker admin changes.
namespace {

// The keys a create or update body may carry. The id, tradingHalted and closeOnly are absent on
// purpose of the checks below: the id is fixed at creation, and the two switches go through the
// halt route with its reason and audit entry.
const QStringList GroupKeys{"name", "leverage", "marginCallLevel", "stopOutLevel", "isDefault", "maxLotSize", "minLotSize",
                            "lotStep", "tradingRestriction", "swapFree", "forceDealingMode", "groupType", "dealingMode", "tier",
                            "category", "modeRestriction", "isClientSelectable", "displayName"};
const QStringList GroupTexts{"name", "tradingRestriction", "groupType", "dealingMode", "tier", "category", "modeRestriction",
                             "displayName"};
const QStringList GroupFlags{"isDefault", "swapFree", "forceDealingMode", "isClientSelectable"};
const QStringList GroupDecimals{"maxLotSize", "minLotSize", "lotStep"};
const QStringList PricingKeys{"spreadMarkup", "targetTotalSpreadPips", "commissionPerLot", "swapLong", "swapShort"};

// Gives the account number from the path, or an empty text without arguments; passed along when
// the account preview route is registered.
QString GroupArgAccount(const Call&, const QStringList& args) { return args.value(0); }

// Whose preview of which group: the staff session's.
QString GroupPreviewKey(const StaffCall& staff) { return staff.Session->Id + QLatin1Char('|') + staff.Arg(); }

// The values of a group body: 400 for a key of no group, a value of the wrong kind or a leverage outside the cap.
std::optional<Reply> GroupBodyCheck(Broker& broker, const JsonElement& b, bool create) {
    if (auto unknown = ConfigUnknownField(b, GroupKeys))
        return unknown;
    // Only keys that are present are checked here, so an update may send a single field. A null is
    // refused for the text and level fields.
    for (const auto& [name, v] : b.Members()) {
        if (GroupTexts.contains(name) && !v.IsString())
            return StaffFieldError(name, QStringLiteral("a text"));
        // null is "not set" for swap-free and "no limit" (the symbol's own) for the volume fields.
        if (GroupFlags.contains(name) && !v.IsBool() && !(name == u"swapFree" && v.IsNull()))
            return StaffFieldError(name, QStringLiteral("true or false"));
        if (GroupDecimals.contains(name) && !ConfigDecimalText(v) && !v.IsNull())
            return StaffFieldError(name, QStringLiteral("a decimal sent as text or null"));
        if ((name == u"marginCallLevel" || name == u"stopOutLevel") && !(v.IsNumber() || ConfigDecimalText(v)))
            return StaffFieldError(name, QStringLiteral("a percentage"));
    }
    const JsonElement lev = b["leverage"];
    // Leaving leverage out is fine, but an explicit null or a number sent as text is refused. With
    // a cap of 500, 1 and 500 pass while 0 and 501 don't.
    if (!lev.IsUndefined()) {
        const auto n = lev.Int64();
        const int cap = BrokerConfig::Of(broker).MaxLeverage;
        if (!lev.IsNumber() || !n || *n < 1 || *n > cap)
            return StaffFieldError(QStringLiteral("leverage"), QStringLiteral("a whole number from 1 to %1").arg(cap));
    }
    // A blank name is refused on update as well as on create; a missing one only on create, since
    // an update then keeps the old name.
    if (b.Has(u"name") && b["name"].String().trimmed().isEmpty())
        return StaffFieldError(QStringLiteral("name"), QStringLiteral("is required"));
    if (create && !b.Has(u"name"))
        return StaffFieldError(QStringLiteral("name"), QStringLiteral("is required"));
    return std::nullopt;
}

// Membership is kept in the staff extras and not on the account, so this walks all accounts. The
// result points at the broker's own accounts and holds only as long as that collection isn't
// changed.
QList<const Account*> GroupAccounts(Broker& broker, const QString& groupId) {
    QList<const Account*> out;
    for (const Account& a : broker.Accounts.All())
        if (StaffOps::Of(broker).Extra(a).GroupId == groupId)
            out.append(&a);
    return out;
}

// The margin level after the account's margin is scaled from one leverage to another; none without margin.
std::optional<double> GroupLevelAfter(const TradingBook::Summary& s, int from, int to) {
    if (s.Margin <= 0 || to <= 0)
        return std::nullopt;
    // Margin moves inversely to leverage. With equity 1500 and margin 1000, going from 1:100 to
    // 1:50 doubles the margin to 2000 and gives a level of 75; going to 1:200 halves it to 500 and
    // gives 300.
    const double margin = s.Margin * double(from) / double(to);
    return s.Equity / margin * 100;
}

// One account whose leverage differs from its group's. Now and After are empty for an account
// without margin, and both flags then stay false. A is borrowed from the broker's accounts.
struct LeverageRow {
    const Account* A = nullptr;
    std::optional<double> Now;
    std::optional<double> After;
    bool BelowStopOut = false;
    bool BelowMarginCall = false;
};

// Shared by the preview and the apply route, so both pick accounts and judge levels by the same
// rules. Levels are worked out anew on each call, so an account's flags can differ between the
// two.
QList<LeverageRow> GroupLeverageRows(Broker& broker, const JsonElement& group) {
    const int leverage = int(group["leverage"].Int64().value_or(0));
    const double marginCall = group["marginCallLevel"].Double().value_or(100);
    const double stopOut = group["stopOutLevel"].Double().value_or(50);
    QList<LeverageRow> rows;
    for (const Account* a : GroupAccounts(broker, group["id"].String())) {
        // Accounts already at the group's leverage give no row and so show up in neither the
        // preview nor the apply result.
        if (a->Leverage == leverage)
            continue;
        const TradingBook::Summary s = broker.Book->SummaryOf(*a);
        LeverageRow r{a, s.Margin > 0 ? std::optional<double>(s.MarginLevel) : std::nullopt, GroupLevelAfter(s, a->Leverage, leverage)};
        // The comparison is strict: a level of exactly 50 is not below a stop-out of 50. Equity
        // 900 and margin 1000 moved from 1:200 to 1:100 give 45, which is below both a stop-out of
        // 50 and a margin call of 100.
        r.BelowStopOut = r.After && *r.After < stopOut;
        r.BelowMarginCall = r.After && *r.After < marginCall;
        rows.append(r);
    }
    return rows;
}

QByteArray GroupPricingRows(Broker& broker, const QString& groupId) {
    // Read with value() so that looking at a group without pricing doesn't create an entry for it.
    const auto& terms = BrokerConfig::Of(broker).GroupPricing.value(groupId);
    JsonWriter w;
    w.BeginArray();
    for (const SymbolSpec& s : broker.Prices->Symbols()) {
        const auto it = terms.constFind(s.Id);
        // Writes the value for the key just written, so each call has to follow its Key. Null
        // stands for both no override and an override that leaves this field empty.
        const auto text = [&](QString BrokerConfig::Pricing::*field) {
            if (it == terms.cend() || (it.value().*field).isEmpty())
                w.Null();
            else
                w.String(it.value().*field);
        };
        w.BeginObject().Key("symbolId").String(s.Id).Key("symbolName").String(s.Name).Key("category").String(s.Category);
        // Tells whether an entry exists, not whether it sets anything: it can be true with all
        // five values null.
        w.Key("hasOverride").Bool(it != terms.cend());
        w.Key("spreadMarkup"); text(&BrokerConfig::Pricing::SpreadMarkup);
        w.Key("targetTotalSpreadPips"); text(&BrokerConfig::Pricing::TargetTotalSpreadPips);
        w.Key("commissionPerLot"); text(&BrokerConfig::Pricing::CommissionPerLot);
        w.Key("swapLong"); text(&BrokerConfig::Pricing::SwapLong);
        w.Key("swapShort"); text(&BrokerConfig::Pricing::SwapShort);
        w.EndObject();
    }
    w.EndArray();
    return w.Take();
}

// Looks up by id, not by name; null when there is none, which the routes use to refuse unknown
// ids.
const SymbolSpec* GroupSymbolById(Broker& broker, const QString& id) {
    for (const SymbolSpec& s : broker.Prices->Symbols())
        if (s.Id == id)
            return &s;
    return nullptr;
}

// A level sent as a number or as decimal text.
double GroupLevel(const JsonElement& v, double fallback) {
    // A number is taken first, then text such as "80"; a missing value or text that isn't a number
    // gives the fallback.
    if (const auto d = v.Double())
        return *d;
    bool ok = false;
    const double d = v.String().toDouble(&ok);
    return ok ? d : fallback;
}

}  // namespace

// Works out a move without making it. None means the group doesn't exist, which is different from
// a move that would end below the stop-out; the caller has to tell the two apart.
std::optional<GroupMove> GroupMoveOf(Broker& broker, const Account& a, const QString& groupId, std::optional<int> leverage) {
    const int i = ConfigGroupIndex(broker, groupId);
    if (i < 0)
        return std::nullopt;
    const JsonElement group = ondel::io::ParseJson(broker.Office->Groups[i]);
    GroupMove move;
    // Without a leverage from the caller, the lower of the two is taken, so a move doesn't raise
    // it: 1:200 into a 1:100 group becomes 1:100, while 1:50 stays 1:50. A group without a
    // leverage leaves the account's own.
    move.Leverage = leverage.value_or(std::min(a.Leverage, int(group["leverage"].Int64().value_or(a.Leverage))));
    move.MarginCallLevel = GroupLevel(group["marginCallLevel"], 100);
    move.StopOutLevel = GroupLevel(group["stopOutLevel"], 50);
    const TradingBook::Summary s = broker.Book->SummaryOf(a);
    move.LevelAfter = GroupLevelAfter(s, a.Leverage, move.Leverage);
    move.MarginAfter = s.Margin > 0 ? s.Margin * double(a.Leverage) / double(move.Leverage) : 0;
    return move;
}

Reply GroupMoveRefusal(const GroupMove& move) {
    JsonWriter w;
    w.BeginObject().Key("error").String("LEVERAGE_MOVE_BELOW_STOPOUT").Key("code").String("LEVERAGE_MOVE_BELOW_STOPOUT");
    // The level is shown with two decimals, so 45 reads as 45.00%.
    w.Key("reason").String(QStringLiteral("Margin level would be %1% after the move, below the group's stop-out level")
                               .arg(QString::number(move.LevelAfter.value_or(0), 'f', 2)));
    w.EndObject();
    return Reply::Json(w.Take(), 409);
}

// The handlers keep a reference to broker, so it must outlive the router. In the group paths
// staff.Arg() is the group id; routes that change something are registered under Config, those
// that only show under ConfigRead.
void RegisterGroupRoutes(StaffRouter& router, Broker& broker) {
    router.Add({Method::Post, "/api/manage/groups", StaffFamily::Config, [&broker](StaffCall& staff) {
        const JsonElement& b = staff.Http.Body;
        if (auto refusal = GroupBodyCheck(broker, b, true))
            return *refusal;
        const QString id = BrokerConfig::Of(broker).NewId("grp-new-");
        // The group starts from its new id alone, and since the body check lets no id through, the
        // merge below can't replace it.
        QByteArray group = ConfigMerge("{\"id\":\"" + id.toUtf8() + "\"}", {});
        QList<std::pair<QString, JsonElement>> members;
        for (const auto& m : b.Members())
            members.append(m);
        // A group created without a leverage gets 1:100, so that later reads find one.
        if (!b.Has(u"leverage"))
            members.append({QStringLiteral("leverage"), ondel::io::ParseJson(QByteArray("100"))});
        group = ConfigMerge(group, members);
        broker.Office->Groups.append(group);
        ConfigAudit(broker, staff, QStringLiteral("GROUP_CREATED"), QStringLiteral("Group created"), QStringLiteral("GROUP"), id, {});
        return Reply::Json(group, 201);
    }});
    router.Add({Method::Patch, "/api/manage/groups/*", StaffFamily::Config, [&broker](StaffCall& staff) {
        const int i = ConfigGroupIndex(broker, staff.Arg());
        if (i < 0)
            return Reply::Error(404, "GROUP_NOT_FOUND", "No such group");
        const JsonElement& b = staff.Http.Body;
        if (auto refusal = GroupBodyCheck(broker, b, false))
            return *refusal;
        // Changing the leverage here alters the group only; its accounts keep theirs until the
        // apply-leverage route is called.
        broker.Office->Groups[i] = ConfigMerge(broker.Office->Groups[i], b.Members());
        ConfigAudit(broker, staff, QStringLiteral("GROUP_UPDATED"), QStringLiteral("Group updated"), QStringLiteral("GROUP"), staff.Arg(), {});
        return Reply::Json(broker.Office->Groups[i]);
    }});
    router.Add({Method::Delete, "/api/manage/groups/*", StaffFamily::Config, [&broker](StaffCall& staff) {
        const int i = ConfigGroupIndex(broker, staff.Arg());
        if (i < 0)
            return Reply::Error(404, "GROUP_NOT_FOUND", "No such group");
        // A group can go only when it isn't the default and no account belongs to it, so no
        // account is left pointing at a deleted group.
        if (ondel::io::ParseJson(broker.Office->Groups[i])["isDefault"].Bool().value_or(false))
            return Reply::Error(409, "GROUP_IS_DEFAULT", "The default group cannot be deleted");
        if (!GroupAccounts(broker, staff.Arg()).isEmpty())
            return Reply::Error(409, "GROUP_HAS_ACCOUNTS", "Move the group's accounts first");
        broker.Office->Groups.removeAt(i);
        ConfigAudit(broker, staff, QStringLiteral("GROUP_DELETED"), QStringLiteral("Group deleted"), QStringLiteral("GROUP"), staff.Arg(), {});
        return Reply::Json("{\"ok\":true}");
    }});

    router.Add({Method::Get, "/api/manage/groups/*/pricing", StaffFamily::ConfigRead, [&broker](StaffCall& staff) {
        if (ConfigGroupIndex(broker, staff.Arg()) < 0)
            return Reply::Error(404, "GROUP_NOT_FOUND", "No such group");
        return Reply::Json(GroupPricingRows(broker, staff.Arg()));
    }});
    router.Add({Method::Patch, "/api/manage/groups/*/pricing", StaffFamily::Config, [&broker](StaffCall& staff) {
        if (ConfigGroupIndex(broker, staff.Arg()) < 0)
            return Reply::Error(404, "GROUP_NOT_FOUND", "No such group");
        const JsonElement& b = staff.Http.Body;
        if (auto unknown = ConfigUnknownField(b, QStringList{"symbolId", "reset"} + PricingKeys))
            return *unknown;
        const QString symbolId = b["symbolId"].String();
        if (!GroupSymbolById(broker, symbolId))
            return StaffFieldError(QStringLiteral("symbolId"), QStringLiteral("no such symbol"));
        // All five values are checked before the stored terms are touched, even when the body asks
        // for a reset.
        for (const QString& key : PricingKeys)
            if (!b[key].IsUndefined() && !b[key].IsNull() && !ConfigDecimalText(b[key]))
                return StaffFieldError(key, QStringLiteral("a decimal sent as text, or null"));
        auto& terms = BrokerConfig::Of(broker).GroupPricing[staff.Arg()];
        // A reset drops the symbol's entry and ignores any values sent with it.
        if (b["reset"].Bool().value_or(false)) {
            terms.remove(symbolId);
        } else {
            BrokerConfig::Pricing& p = terms[symbolId];
            // The entry is replaced as a whole: a value left out of the body loses what was stored
            // before, so callers send all they want to keep.
            p = {b["spreadMarkup"].String(), b["targetTotalSpreadPips"].String(), b["commissionPerLot"].String(), b["swapLong"].String(),
                 b["swapShort"].String()};
        }
        return Reply::Json("{\"ok\":true}");
    }});

    router.Add({Method::Get, "/api/manage/groups/*/symbols", StaffFamily::ConfigRead, [&broker](StaffCall& staff) {
        if (ConfigGroupIndex(broker, staff.Arg()) < 0)
            return Reply::Error(404, "GROUP_NOT_FOUND", "No such group");
        const BrokerConfig::AllowedSymbols allowed = BrokerConfig::Of(broker).GroupSymbols.value(staff.Arg());
        JsonWriter w;
        // The allowed ids are listed even when the restriction is off, and availableSymbols holds
        // every symbol whatever is allowed.
        w.BeginObject().Key("restrictSymbols").Bool(allowed.Restrict).Key("allowedSymbolIds").BeginArray();
        for (const QString& id : allowed.Ids)
            w.String(id);
        w.EndArray().Key("availableSymbols").BeginArray();
        for (const SymbolSpec& s : broker.Prices->Symbols())
            w.BeginObject().Key("id").String(s.Id).Key("name").String(s.Name).Key("category").String(s.Category).EndObject();
        w.EndArray().EndObject();
        return Reply::Json(w.Take());
    }});
    router.Add({Method::Put, "/api/manage/groups/*/symbols", StaffFamily::Config, [&broker](StaffCall& staff) {
        if (ConfigGroupIndex(broker, staff.Arg()) < 0)
            return Reply::Error(404, "GROUP_NOT_FOUND", "No such group");
        const JsonElement& b = staff.Http.Body;
        if (auto unknown = ConfigUnknownField(b, {"restrictSymbols", "symbolIds"}))
            return *unknown;
        if (!b["restrictSymbols"].IsBool())
            return StaffFieldError(QStringLiteral("restrictSymbols"), QStringLiteral("true or false"));
        if (!b["symbolIds"].IsArray())
            return StaffFieldError(QStringLiteral("symbolIds"), QStringLiteral("a list of symbol ids"));
        // Built aside and stored only at the end, so an unknown id halfway through leaves the old
        // list in place. Repeats are dropped in order: a, b, a becomes a, b.
        BrokerConfig::AllowedSymbols allowed{*b["restrictSymbols"].Bool(), {}};
        for (const JsonElement& id : b["symbolIds"].Items()) {
            if (!id.IsString() || !GroupSymbolById(broker, id.String()))
                return StaffFieldError(QStringLiteral("symbolIds"), QStringLiteral("no such symbol"));
            if (!allowed.Ids.contains(id.String()))
                allowed.Ids.append(id.String());
        }
        BrokerConfig::Of(broker).GroupSymbols.insert(staff.Arg(), allowed);
        return Reply::Json("{\"ok\":true}");
    }});

    // Halt and close-only share one path; the body's one switch tells them apart.
    router.Add({Method::Patch, "/api/manage/groups/*/halt", StaffFamily::Config, [&broker](StaffCall& staff) {
        const int i = ConfigGroupIndex(broker, staff.Arg());
        if (i < 0)
            return Reply::Error(404, "GROUP_NOT_FOUND", "No such group");
        const JsonElement& b = staff.Http.Body;
        if (auto unknown = ConfigUnknownField(b, {"halted", "closeOnly", "reason"}))
            return *unknown;
        const bool halt = b.Has(u"halted");
        // Equal means both switches were sent or neither was, so this one test refuses both cases.
        if (halt == b.Has(u"closeOnly"))
            return StaffFieldError(QStringLiteral("halted"), QStringLiteral("send either halted or closeOnly"));
        const JsonElement on = halt ? b["halted"] : b["closeOnly"];
        if (!on.IsBool())
            return StaffFieldError(halt ? QStringLiteral("halted") : QStringLiteral("closeOnly"), QStringLiteral("true or false"));
        // A reason is required for switching off as well as on, though it may be an empty text.
        if (!b["reason"].IsString())
            return StaffFieldError(QStringLiteral("reason"), QStringLiteral("a text"));
        // The body's halted is stored as tradingHalted. Only the switch that was sent is written,
        // so halting a group doesn't clear its close-only state.
        broker.Office->Groups[i] = ConfigMerge(broker.Office->Groups[i], {{halt ? QStringLiteral("tradingHalted") : QStringLiteral("closeOnly"), on}});
        const bool value = *on.Bool();
        ConfigAudit(broker, staff, halt ? QStringLiteral("GROUP_HALT") : QStringLiteral("GROUP_CLOSE_ONLY"),
                    halt ? (value ? QStringLiteral("Group halted") : QStringLiteral("Group resumed"))
                         : (value ? QStringLiteral("Group close-only on") : QStringLiteral("Group close-only off")),
                    QStringLiteral("GROUP"), staff.Arg(), b["reason"].String());
        return Reply::Json(broker.Office->Groups[i]);
    }});

    router.Add({Method::Get, "/api/manage/groups/*/apply-leverage", StaffFamily::ConfigRead, [&broker](StaffCall& staff) {
        const int i = ConfigGroupIndex(broker, staff.Arg());
        if (i < 0)
            return Reply::Error(404, "GROUP_NOT_FOUND", "No such group");
        const JsonElement group = ondel::io::ParseJson(broker.Office->Groups[i]);
        const int leverage = int(group["leverage"].Int64().value_or(0));
        JsonWriter w;
        w.BeginObject().Key("groupId").String(staff.Arg()).Key("groupName").String(group["name"].String());
        w.Key("groupLeverage").Int(leverage).Key("rows").BeginArray();
        // This GET leaves a trace the POST depends on. The entry is made even when no rows follow,
        // so an empty preview still counts as one, and clearing it drops what an earlier preview
        // recorded.
        QHash<QString, int>& seen = BrokerConfig::Of(broker).LeverageSeen[GroupPreviewKey(staff)];
        seen.clear();
        for (const LeverageRow& r : GroupLeverageRows(broker, group)) {
            if (!StaffRouter::InScope(*staff.User, r.A->Number))
                continue;
            // Only accounts within the user's scope are recorded, with the leverage they have now
            // and not the one they would get.
            seen.insert(r.A->Number, r.A->Leverage);
            w.BeginObject().Key("accountId").String(r.A->Number).Key("accountNumber").String(r.A->Number);
            w.Key("fullName").String(r.A->FullName).Key("leverage").Int(r.A->Leverage).Key("newLeverage").Int(leverage);
            w.Key("marginLevel");
            // Rounding is for display only; the flags use the exact level. A level of 49.996 shows
            // as 50 and is still below a stop-out of 50.
            r.Now ? w.Double(std::round(*r.Now * 100) / 100) : w.Null();
            w.Key("marginLevelAfter");
            r.After ? w.Double(std::round(*r.After * 100) / 100) : w.Null();
            w.Key("marginCallLevel").Element(group["marginCallLevel"]).Key("stopOutLevel").Element(group["stopOutLevel"]);
            w.Key("belowMarginCall").Bool(r.BelowMarginCall).Key("belowStopOut").Bool(r.BelowStopOut).EndObject();
        }
        w.EndArray().EndObject();
        return Reply::Json(w.Take());
    }});
    // Applies only while the group's leverage is still the one the caller previewed, and only after a preview of
    // the caller's own session: an account whose leverage changed since that preview (or that joined the group
    // since) is left alone and reported.
    router.Add({Method::Post, "/api/manage/groups/*/apply-leverage", StaffFamily::Config, [&broker](StaffCall& staff) {
        const int i = ConfigGroupIndex(broker, staff.Arg());
        if (i < 0)
            return Reply::Error(404, "GROUP_NOT_FOUND", "No such group");
        const JsonElement& b = staff.Http.Body;
        if (auto unknown = ConfigUnknownField(b, {"expectedLeverage", "includeBelowStopOut"}))
            return *unknown;
        if (!b["expectedLeverage"].IsNumber() || !b["expectedLeverage"].Int64())
            return StaffFieldError(QStringLiteral("expectedLeverage"), QStringLiteral("a whole number"));
        const JsonElement group = ondel::io::ParseJson(broker.Office->Groups[i]);
        const int leverage = int(group["leverage"].Int64().value_or(0));
        // If the caller previewed 1:100 and the group has since gone to 1:200, nothing is applied
        // and the reply names the new leverage.
        if (*b["expectedLeverage"].Int64() != leverage)
            return Reply::Error(409, "GROUP_LEVERAGE_CHANGED", QStringLiteral("The group's leverage is now 1:%1").arg(leverage));
        const auto& seenAll = BrokerConfig::Of(broker).LeverageSeen;
        const auto seen = seenAll.constFind(GroupPreviewKey(staff));
        if (seen == seenAll.cend())
            return Reply::Error(409, "PREVIEW_REQUIRED", "Preview the group's leverage before applying it");
        const bool include = b["includeBelowStopOut"].Bool().value_or(false);
        QStringList applied, skipped, changed;
        for (const LeverageRow& r : GroupLeverageRows(broker, group)) {
            if (!StaffRouter::InScope(*staff.User, r.A->Number))
                continue;
            // Changed since this caller's preview, or not in it: left as it is.
            if (seen->value(r.A->Number, -1) != r.A->Leverage) {
                changed.append(r.A->Number);
                continue;
            }
            if (r.BelowStopOut && !include) {
                skipped.append(r.A->Number);
                continue;
            }
            // The row holds a const pointer, so the account is found again for writing. The
            // preview record is kept: a second POST with includeBelowStopOut can take the skipped
            // accounts without a new preview, and those already applied no longer give rows.
            broker.Accounts.Find(r.A->Number)->Leverage = leverage;
            applied.append(r.A->Number);
        }
        // Written once per call, even when no account was changed.
        ConfigAudit(broker, staff, QStringLiteral("GROUP_LEVERAGE_APPLIED"), QStringLiteral("Group leverage applied"), QStringLiteral("GROUP"),
                    staff.Arg(), {});
        JsonWriter w;
        w.BeginObject().Key("groupLeverage").Int(leverage).Key("applied").BeginArray();
        for (const QString& n : applied)
            w.String(n);
        w.EndArray().Key("skippedBelowStopOut").BeginArray();
        for (const QString& n : skipped)
            w.String(n);
        w.EndArray().Key("changedMeanwhile").BeginArray();
        for (const QString& n : changed)
            w.String(n);
        w.EndArray().EndObject();
        return Reply::Json(w.Take());
    }});

    router.Add({Method::Get, "/api/manage/accounts/*/group-change-preview", StaffFamily::ConfigRead, [&broker](StaffCall& staff) {
        // Needs the path to name an existing account. No leverage is passed, so the preview uses
        // the lower of the account's and the group's.
        const auto move = GroupMoveOf(broker, *broker.Accounts.Find(staff.Arg()), staff.Http.Query(QStringLiteral("groupId")));
        if (!move)
            return Reply::Error(404, "GROUP_NOT_FOUND", "No such group");
        // The move itself is refused the same way.
        if (move->BelowStopOut())
            return GroupMoveRefusal(*move);
        JsonWriter w;
        w.BeginObject().Key("newLeverage").Int(move->Leverage).Key("newMarginUsed").String(StaffMoney(move->MarginAfter));
        // An account without margin has no level, and gets an empty text here.
        w.Key("newMarginLevel").String(move->LevelAfter ? QString::number(*move->LevelAfter, 'f', 2) + u'%' : QString());
        // Always false at this point, because a move below the stop-out has already been answered
        // with 409.
        w.Key("belowStopOut").Bool(false).EndObject();
        return Reply::Json(w.Take());
    }, false, GroupArgAccount});
}
