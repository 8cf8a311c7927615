/*
 * Reads a group's settings, its pricing rows per symbol and its symbol allow list from JSON, and
 * checks a display name. The readers refuse an answer that is no object, then walk its members
 * once and leave missing ones at their defaults. The group reader can also refuse over content:
 * two symbol counts are read strictly, and their refusals are held back until the walk has ended.
 * A group without a display name gets the default one.
 */
#include "shared/backoffice/records/ManageGroup.h"

namespace ondel::backoffice {

using io::JsonElement;

ReadResult<ManageGroup> ManageGroup::FromJson(const JsonElement& row) {
    if (!row.IsObject())
        return ReadResult<ManageGroup>::Refused(bo::NotAnObject(row));
    ManageGroup g;
    // Per member, so that a repeated name is judged by its last value, as every other member is.
    QString enabledRefusal;
    // Kept apart from the other text, so that clearing the refusal of one count cannot drop that
    // of the other.
    QString allowedRefusal;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") g.Id = bo::Str(v); break;
            BO_CASE("name") g.Name = bo::Str(v); break;
            BO_CASE("leverage") g.Leverage = bo::Int(v); break;
            BO_CASE("marginCallLevel") g.MarginCallLevel = bo::Num(v); break;
            BO_CASE("stopOutLevel") g.StopOutLevel = bo::Num(v); break;
            BO_CASE("isDefault") g.IsDefault = bo::Flag(v); break;
            BO_CASE("maxLotSize") g.MaxLotSize = bo::Str(v); break;
            BO_CASE("tradingRestriction") g.TradingRestriction = bo::Str(v); break;
            BO_CASE("tradingHalted") g.TradingHalted = bo::Flag(v); break;
            // One member fills two fields, so both are set here together; a row without it leaves
            // both at their defaults.
            BO_CASE("swapFree")
                g.SwapFree = bo::Flag(v);
                g.SwapFreeSetting = bo::OptFlag(v);
                break;
            BO_CASE("forceDealingMode") g.ForceDealingMode = bo::Flag(v); break;
            BO_CASE("groupType") g.GroupType = bo::Str(v); break;
            BO_CASE("dealingMode") g.DealingMode = bo::Str(v); break;
            BO_CASE("tier") g.Tier = bo::Str(v); break;
            BO_CASE("hasMirrorRule") g.HasMirrorRule = bo::Flag(v); break;
            BO_CASE("category") g.Category = bo::Str(v); break;
            BO_CASE("modeRestriction") g.ModeRestriction = bo::Str(v); break;
            BO_CASE("symbolConfigCount") g.SymbolConfigCount = bo::Int(v); break;
            BO_CASE("isClientSelectable") g.IsClientSelectable = bo::Flag(v); break;
            BO_CASE("closeOnly") g.CloseOnly = bo::Flag(v); break;
            BO_CASE("acceptsAccounts") g.AcceptsAccountsReported = bo::OptFlag(v); break;
            BO_CASE("minLotSize") g.MinLotSize = bo::Str(v); break;
            BO_CASE("displayName") g.DisplayName = bo::Str(v); break;
            BO_CASE("lotStep") g.LotStep = bo::Str(v); break;
            BO_CASE("restrictSymbols") g.RestrictSymbols = bo::OptFlag(v); break;
            BO_CASE("enabledSymbolCount")
                enabledRefusal.clear();
                g.EnabledSymbolCount = bo::StrictInt32(v, name, enabledRefusal);
                break;
            BO_CASE("allowedSymbolCount")
                allowedRefusal.clear();
                g.AllowedSymbolCount = bo::StrictInt32(v, name, allowedRefusal);
                break;
            // The three counts are filled by position, so markup, fixed and fees must stay in the
            // order PricingKinds declares them. Anything but an object resets the field to none,
            // also after an earlier object of the same name.
            BO_CASE("symbolConfigKinds")
                g.PricingKinds = v.IsObject() ? std::optional<backoffice::PricingKinds>(backoffice::PricingKinds{
                                                    bo::Int(v.Element().Get(u"markup")), bo::Int(v.Element().Get(u"fixed")), bo::Int(v.Element().Get(u"fees"))})
                                              : std::nullopt;
                break;
        default: break;
        }
    });
    // Judged only after the whole walk, when the last value of each count is known. One bad count
    // refuses the whole group; with two, the enabled count's refusal is the one reported.
    if (!enabledRefusal.isEmpty() || !allowedRefusal.isEmpty())
        return ReadResult<ManageGroup>::Refused(enabledRefusal.isEmpty() ? allowedRefusal : enabledRefusal);
    // Done after the walk, so that it covers a missing member as well as an empty text.
    if (g.DisplayName.isEmpty())
        g.DisplayName = GroupDisplayName::Default;
    return g;
}

// No value means the name is accepted; otherwise the result is the message to show. The trimmed
// name is not handed back, so a caller that wants to store it without outer blanks has to trim it
// too.
std::optional<QString> GroupDisplayName::Check(const std::optional<QString>& text) {
    // An absent text is treated like an empty one, and blanks at the ends do not count: "  Gold  "
    // is judged as four characters.
    const QString name = text.value_or(QString()).trimmed();
    if (name.isEmpty())
        return QStringLiteral("Enter a name, 1 to 40 characters");
    // The size counts UTF-16 units, so a character outside the Basic Multilingual Plane counts as
    // two. The message spells out its figure, as does the one above, so a change of MaxLength has
    // to change both texts.
    if (name.size() > MaxLength)
        return QStringLiteral("40 characters at most");
    return std::nullopt;
}

ReadResult<GroupPricingRow> GroupPricingRow::FromJson(const JsonElement& row) {
    if (!row.IsObject())
        return ReadResult<GroupPricingRow>::Refused(bo::NotAnObject(row));
    GroupPricingRow p;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("symbolId") p.SymbolId = bo::Str(v); break;
            BO_CASE("symbolName") p.SymbolName = bo::Str(v); break;
            BO_CASE("category") p.Category = bo::Str(v); break;
            BO_CASE("hasOverride") p.HasOverride = bo::Flag(v); break;
            // The five price settings go through bo::Raw and not through a number reader, the same
            // way Str below reads a single one.
            BO_CASE("spreadMarkup") p.SpreadMarkup = bo::Raw(v); break;
            BO_CASE("targetTotalSpreadPips") p.TargetTotalSpreadPips = bo::Raw(v); break;
            BO_CASE("commissionPerLot") p.CommissionPerLot = bo::Raw(v); break;
            BO_CASE("swapLong") p.SwapLong = bo::Raw(v); break;
            BO_CASE("swapShort") p.SwapShort = bo::Raw(v); break;
        default: break;
        }
    });
    return p;
}

ReadResult<QString> GroupPricingRow::Str(const JsonElement& row, QStringView key) {
    if (!row.IsObject())
        return ReadResult<QString>::Refused(bo::NotAnObject(row));
    // A key the row lacks is no refusal; whatever the lookup yields goes through bo::Raw, as in
    // the full reader.
    return bo::Raw(row.Get(key));
}

ReadResult<GroupSymbols> GroupSymbols::FromJson(const JsonElement& answer) {
    if (!answer.IsObject())
        return ReadResult<GroupSymbols>::Refused(bo::NotAnObject(answer));
    GroupSymbols s;
    bo::ForEachMember(answer, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("restrictSymbols") s.Restrict = bo::Flag(v); break;
            // Emptied first, so that a repeated member replaces the earlier list instead of adding
            // to it.
            BO_CASE("allowedSymbolIds")
                s.AllowedIds.clear();
                // Elements that are no strings are skipped without refusing the answer: ["a", 7,
                // "b"] gives "a" and "b". Order and duplicates are kept as sent.
                for (const JsonElement& id : v.Element().Items())
                    if (id.IsString())
                        s.AllowedIds.append(id.String());
                break;
            BO_CASE("availableSymbols")
                s.Available = bo::ItemsOf<AvailableSymbol>(v, [](const JsonElement& item) {
                    // Filled by position as well: id, name, category has to match the order of
                    // AvailableSymbol's fields.
                    return AvailableSymbol{bo::Str(item.Get(u"id")), bo::Str(item.Get(u"name")),
                                           bo::Str(item.Get(u"category"))};
                });
                break;
        default: break;
        }
    });
    return s;
}

}  // namespace ondel::backoffice
