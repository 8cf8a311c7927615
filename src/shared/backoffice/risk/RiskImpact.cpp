/*
 * Builds the label and value rows shown when an action on risk settings or margin accounts is to
 * be confirmed, and the action menu of the settings screen. Nothing is changed here: the functions
 * read the records they are given and return new lists. Number texts come mostly from RiskText, so
 * a value reads the same here as wherever else that class words it. The menu decides from the same
 * settings which clearing actions have something to clear, and attaches a reason to an item that
 * is shut.
 */
#include "shared/backoffice/risk/RiskImpact.h"

#include "shared/backoffice/risk/RiskText.h"
#include "shared/core/Decimal.h"
#include "shared/core/ExactDecimal.h"

#include <QMap>
#include <QStringList>

namespace ondel::backoffice {

using core::Decimal;
using core::ExactDecimal;

// The percentages are passed on as stored text, so an empty one reads "not set" in its row while
// the other still shows its value.
QList<ImpactRow> RiskImpact::ClearSlippage(const RiskSettings& settings) {
    return {{RiskText::AcceptRow, RiskText::Pct(settings.SmartDealerAcceptPct), {}},
            {RiskText::RejectRow, RiskText::Pct(settings.SmartDealerRejectPct), {}},
            {QStringLiteral("After"), QStringLiteral("not set: every dealer order waits for a dealer"), QStringLiteral("am")}};
}

QList<ImpactRow> RiskImpact::RemoveLimits(const RiskSettings& settings) {
    return {{RiskText::LotsRow, RiskText::Lots(settings.TotalExposureLimit), {}},
            {RiskText::PositionsRow, RiskText::MaxPositions(settings.MaxOpenPositionsPerAccount), {}},
            {QStringLiteral("After"), QStringLiteral("no limit on either"), QStringLiteral("dn")}};
}

// A floating result of exactly zero takes the "up" branch. An absent margin level leaves an empty
// value, but its row stays in the list.
QList<ImpactRow> RiskImpact::CloseAll(const MarginRow& row, const QString& currency) {
    return {{QStringLiteral("Account"), row.AccountNumber, {}},
            {QStringLiteral("Client"), row.AccountFullName, {}},
            {QStringLiteral("Positions"), QString::number(row.PositionCount), {}},
            {QStringLiteral("Open volume (lots)"), Decimal::Format(row.Exposure, u"#,##0.00"), {}},
            {QStringLiteral("Floating P/L"), RiskText::SignedMoney(row.FloatingPnl, currency),
             row.FloatingPnl >= 0 ? QStringLiteral("up") : QStringLiteral("dn")},
            {QStringLiteral("Margin level (%)"), RiskText::LevelText(row.MarginLevel), {}}};
}

// The totals come from rows alone; skipped adds nothing but its count in a last row. Without
// currencyOf, amounts are added together under one empty currency.
QList<ImpactRow> RiskImpact::CloseMany(const QList<MarginRow>& rows, const QList<MarginRow>& skipped,
                                       const std::function<QString(const MarginRow&)>& currencyOf) {
    QStringList numbers;
    qint64 positions = 0;
    // QMap iterates in key order, which is what puts the currency sums in text order. An amount
    // that FromDouble cannot convert falls back to a default ExactDecimal instead of stopping the
    // sum.
    QMap<QString, ExactDecimal> byCurrency;
    for (const MarginRow& r : rows) {
        // At most six account numbers are listed and the rest become a count: eight rows give six
        // numbers followed by " +2".
        if (numbers.size() < 6)
            numbers.append(r.AccountNumber);
        positions += r.PositionCount;
        // The row's double as the decimal it stands for, so 0.1 + 0.2 sums to 0.30 and not 0.30000000000000004.
        byCurrency[currencyOf ? currencyOf(r) : QString()] += ExactDecimal::FromDouble(r.FloatingPnl).value_or(ExactDecimal());
    }
    QString listed = numbers.join(QStringLiteral(", "));
    if (rows.size() > 6)
        listed += QStringLiteral(" +") + QString::number(rows.size() - 6);
    QStringList sums;
    // One negative currency sum is enough to turn the whole row to "dn", since amounts in
    // different currencies cannot be netted. Zero sums, or no rows, leave it "up".
    bool allUp = true;
    for (auto it = byCurrency.cbegin(); it != byCurrency.cend(); ++it) {
        sums.append(RiskText::SignedMoney(it.value(), it.key()));
        allUp = allUp && !it.value().IsNegative();
    }
    QList<ImpactRow> out{{QStringLiteral("Accounts"), QString::number(rows.size()), {}},
                         {QStringLiteral("Numbers"), listed, {}},
                         {QStringLiteral("Positions"), Decimal::Format(double(positions), u"#,##0"), {}},
                         {QStringLiteral("Floating P/L"), sums.join(QStringLiteral(" · ")), allUp ? QStringLiteral("up") : QStringLiteral("dn")}};
    if (!skipped.isEmpty())
        out.append({QStringLiteral("Skipped"), QString::number(skipped.size()) + QStringLiteral(" with no open positions"), QStringLiteral("mu")});
    return out;
}

EntityMenuDef RiskSettingsMenu::Build(const RiskSettings& settings, bool readOnly, const std::function<bool(const QString&)>& allows) {
    const QString ro = readOnly ? QStringLiteral("read-only role") : QString();
    const QString notInMenu = QStringLiteral("not in your menu");
    // The reason doubles as the switch: an empty reason enables the item, any text disables it and
    // says why. Labels need fromUtf8 because of the "…" character; ids are plain ASCII.
    const auto item = [](const char* id, const char* label, MenuSection section, const QString& reason, bool danger = false) {
        return EntityMenuItem{QString::fromLatin1(id), QString::fromUtf8(label), section, reason.isEmpty(), reason, {}, danger};
    };
    // An empty allows function refuses, and testing it first matters because calling an empty
    // std::function throws. The read-only role does not shut the two items gated here.
    const auto gate = [&](const char* code) { return allows && allows(QString::fromLatin1(code)) ? QString() : notInMenu; };
    // One threshold is enough to make clearing available. The test is for empty text, not for
    // zero, so a stored "0" counts as set.
    const bool slippageSet = !settings.SmartDealerAcceptPct.isEmpty() || !settings.SmartDealerRejectPct.isEmpty();
    const bool limitsSet = !settings.TotalExposureLimit.isEmpty() || settings.MaxOpenPositionsPerAccount > 0;
    // For the two clearing items the read-only reason is tested before the empty settings, so a
    // read-only user with nothing set sees "read-only role".
    return {RiskText::SettingsTitle,
            {item("slippage", "Edit auto-accept / auto-reject slippage…", MenuSection::Top, ro),
             item("limits", "Edit limits…", MenuSection::Top, ro),
             item("halt", "Open Trading halt", MenuSection::Top, gate("EMG")),
             item("dealing", "Open Dealing", MenuSection::Top, gate("DEAL")),
             item("clearSlippage", "Clear slippage rules…", MenuSection::Trading, !ro.isEmpty() ? ro : slippageSet ? QString() : NothingSetReason),
             item("removeLimits", "Remove limits…", MenuSection::Trading, !ro.isEmpty() ? ro : limitsSet ? QString() : NothingSetReason, true)}};
}

}  // namespace ondel::backoffice
