/*
 * Builds the symbol list's cell texts, its figures, its CSV export and its row menu. Everything is
 * computed from the symbol and the arguments passed in, and nothing is kept between calls except
 * constant tables. The SymbolText functions supply wording to the other classes, so a change there
 * can reach the figures, the export and the menu together. Reasons are passed around as strings,
 * where an empty one means that nothing stands in the way.
 */
#include "shared/backoffice/accounts/GroupsAndSymbols.h"

#include "shared/backoffice/statements/ReportRange.h"
#include "shared/core/FormulaGuard.h"

#include <QRegularExpression>

namespace ondel::backoffice {

// The order of the tests decides the cell: an enabled symbol shows ON even when it is not
// supported, and lack of support outranks not being added. The second string is the tip, empty for
// plain ON and OFF.
std::pair<QString, QString> SymbolText::EnabledCell(const BrokerSymbol& s) {
    if (s.Enabled)
        return {QStringLiteral("ON"), {}};
    if (!s.Supported)
        return {NotSupported, NotSupportedTip};
    if (s.Added)
        return {QStringLiteral("OFF"), {}};
    return {NotAdded, NotAddedTip};
}

// An enabled symbol gets no reason even if it is unsupported, so this check does not stop it from
// being switched off.
QString SymbolText::SwitchWhy(const BrokerSymbol& s) { return s.Enabled || s.Supported ? QString() : NotSupportedTip; }

QString SymbolText::Stat(int enabled, int total) { return QStringLiteral("%1 ENABLED \u00B7 %2 TOTAL").arg(enabled).arg(total); }

QString SymbolText::Changes(int n) {
    if (n == 0)
        return {};
    return QStringLiteral("%1 change%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
}

QString SymbolText::IncompleteTip(const QStringList& missing) {
    static const QRegularExpression notSet(QStringLiteral(" (is|are) not set$"));
    QStringList parts;
    // "Price digits are not set" becomes "price digits". Lowercasing first lets the pattern match
    // whatever the case of the ending, and text without that ending is kept whole.
    for (const QString& m : missing)
        parts.append(m.toLower().remove(notSet));
    return QStringLiteral("Missing: ") + parts.join(QStringLiteral(", "));
}

// The category is tested first, so crypto reads 24/7 whatever sessions it has. After that, a list
// without counts reads as the default week, a single missing count as an ellipsis, and a count of
// 0 as the default week again.
QString SymbolText::HoursSummary(const QString& category, bool listHasCounts, std::optional<int> sessionCount) {
    if (category.compare(QLatin1String("CRYPTO"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("24/7");
    if (!listHasCounts)
        return QStringLiteral("Default week");
    if (!sessionCount)
        return QStringLiteral("\u2026");
    return *sessionCount > 0 ? QStringLiteral("Custom") : QStringLiteral("Default week");
}

// The third value of a figure is its tone: "dn" marks a negative swap, and "mu" marks a stop level
// that is empty or "0" and an exposure with no limit.
QList<Figure> SymbolFigures::For(const BrokerSymbol& s, const QString& hoursText, const QString& stopLevelText) {
    // The sign is read from the stored text without parsing it, so "-2.5" gets the tone and "2.5"
    // does not.
    const auto down = [](const QString& stored) { return stored.startsWith(u'-') ? QStringLiteral("dn") : QString(); };
    return {{QStringLiteral("Asset class"), SymbolText::AssetClass(s.Category), {}, {}},
            {QStringLiteral("Price digits"), QString::number(s.Digits), {}, {}},
            {QStringLiteral("Your markup (points)"), SymbolText::MarkupCell(s), {}, {}},
            {QStringLiteral("Commission (per lot)"), SymbolText::Money(s.CommissionPerLot), {}, {}},
            {QStringLiteral("Swap long (per lot)"), SymbolText::Money(s.SwapLong), down(s.SwapLong), {}},
            {QStringLiteral("Swap short (per lot)"), SymbolText::Money(s.SwapShort), down(s.SwapShort), {}},
            {QStringLiteral("Min volume (lots)"), s.MinLot, {}, {}},
            {QStringLiteral("Max volume (lots)"), s.MaxLot, {}, {}},
            {QStringLiteral("Volume step (lots)"), s.LotStep, {}, {}},
            {QStringLiteral("Stop level (points)"), stopLevelText, stopLevelText.isEmpty() || stopLevelText == u"0" ? QStringLiteral("mu") : QString(), {}},
            {QStringLiteral("Max lots per account (lots)"), s.MaxExposure.isEmpty() ? QStringLiteral("no limit") : s.MaxExposure,
             s.MaxExposure.isEmpty() ? QStringLiteral("mu") : QString(), {}},
            {QStringLiteral("Hedged margin (%)"), s.HedgedMarginPct, {}, {}},
            {QStringLiteral("Allowed sides"), SymbolText::Sides(s.TradingMode), {}, {}},
            {QStringLiteral("Trading hours (UTC)"), hoursText, {}, {}}};
}

// Build fills its rows by position, so a column added, removed or moved here needs the same change
// there.
const QStringList& SymbolListCsv::Header() {
    // "Swap short ( per lot)" is the header as the export has always written it.
    static const QStringList header{"Symbol", "Asset class", "Price digits", "Your markup (points)", "Commission (per lot)", "Swap long (per lot)",
                                    "Swap short ( per lot)", "Min volume (lots)", "Max volume (lots)", "Volume step (lots)",
                                    "Max lots per account (lots)", "Hedged margin (%)", "Allowed sides", "Enabled"};
    return header;
}

QString SymbolListCsv::G(const QString& cell) { return core::FormulaGuard::Cell(cell); }

// A plain decimal such as "-3.5" is written as stored, so a negative swap does not pass through
// the formula guard. Anything else, such as "+5", "1e3" or an empty value, does.
QString SymbolListCsv::Stored(const QString& value) {
    static const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return plain.match(value).hasMatch() ? value : G(value);
}

QString SymbolListCsv::Build(const QList<BrokerSymbol>& symbols) {
    QList<QStringList> rows;
    for (const BrokerSymbol& s : symbols)
        rows.append({G(s.SymbolName), G(SymbolText::AssetClass(s.Category)), QString::number(s.Digits), SymbolText::MarkupPoints(s), Stored(s.CommissionPerLot),
                     Stored(s.SwapLong), Stored(s.SwapShort), Stored(s.MinLot), Stored(s.MaxLot), Stored(s.LotStep), Stored(s.MaxExposure),
                     Stored(s.HedgedMarginPct), SymbolText::Sides(s.TradingMode), s.Enabled ? QStringLiteral("Yes") : QStringLiteral("No")});
    return ReportRange::Csv(Header(), rows);
}

QString SymbolMenu::PlanResult(int changed, int skipped, bool enable, int unsupported) {
    const QString word = enable ? QStringLiteral("enabled") : QStringLiteral("disabled");
    QString out = QStringLiteral("%1 %2, not saved").arg(changed).arg(word);
    // The skipped count includes the unsupported ones, so they are subtracted here. Enabling with
    // 5 changed, 3 skipped and 1 unsupported reads "5 enabled, not saved", then "2 already
    // enabled" and "1 not supported".
    if (skipped - unsupported > 0)
        out += QStringLiteral(" \u00B7 %1 already %2").arg(skipped - unsupported).arg(word);
    if (unsupported > 0)
        out += QStringLiteral(" \u00B7 %1 not supported").arg(unsupported);
    return out;
}

EntityMenuDef SymbolMenu::Build(const BrokerSymbol& s, bool unsaved, bool readOnly, const Allows& allows, const QString& switchReason) {
    const QString ro = readOnly ? QStringLiteral("read-only role") : QString();
    // The reason alone decides whether an item is enabled, so an item cannot be greyed out without
    // an explanation.
    const auto item = [](const char* id, const QString& label, MenuSection section, const QString& reason) {
        EntityMenuItem i;
        i.Id = QString::fromUtf8(id);
        i.Label = label;
        i.Section = section;
        i.Reason = reason;
        i.Enabled = reason.isEmpty();
        return i;
    };
    // Returns the first reason that is not empty, so callers list them by importance; the
    // read-only role comes first wherever it applies.
    const auto first = [](std::initializer_list<QString> reasons) {
        for (const QString& r : reasons)
            if (!r.isEmpty())
                return r;
        return QString();
    };
    EntityMenuDef menu{Header(s), {}};
    // Hours need a broker symbol id, so a row without one keeps the item but shows it disabled
    // with a reason.
    EntityMenuItem hours = item("hours", QStringLiteral("Trading hours\u2026"), MenuSection::Top,
                                first({ro, s.BrokerSymbolId.isEmpty() ? NoConfigReason : QString()}));
    hours.Primary = true;
    hours.KeyHint = QStringLiteral("Enter");
    menu.Items.append(hours);
    // The read-only role does not block this item, and with no allows function set there is no
    // menu check at all.
    menu.Items.append(item("exposure", QStringLiteral("Open in Live exposure"), MenuSection::Top,
                           allows && !allows(QStringLiteral("EXP")) ? QStringLiteral("not in your menu") : QString()));
    // The menu holds either Enable or Disable, never both. Only Enable asks SwitchWhy, because
    // missing support matters just for turning a symbol on.
    if (!s.Enabled) {
        menu.Items.append(item("enable", QStringLiteral("Enable"), MenuSection::Trading, first({ro, switchReason, SymbolText::SwitchWhy(s)})));
    } else {
        EntityMenuItem off = item("disable", QStringLiteral("Disable"), MenuSection::Trading, first({ro, switchReason}));
        off.Danger = true;
        menu.Items.append(off);
    }
    menu.Items.append(item("undo", QStringLiteral("Undo changes on this row"), MenuSection::Trading,
                           first({ro, unsaved ? QString() : NothingToUndoReason})));
    return menu;
}

}  // namespace ondel::backoffice
