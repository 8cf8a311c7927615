/*
 * Decides how ledger lines are classed, labelled, shown and copied, and how many days a history
 * range covers. Type and status codes are upper-cased before they are compared. The menu, the
 * copied row and the details take their label from the same ClientPage::LedgerType call with the
 * signed amount, so they name a line alike. Amounts arrive as text and are parsed where they are
 * needed.
 */
#include "shared/backoffice/money/Ledger.h"

#include "shared/backoffice/accounts/ClientPage.h"
#include "shared/backoffice/dealing/ClosedTrades.h"
#include "shared/backoffice/framework/DashboardTexts.h"
#include "shared/backoffice/money/FundsMenu.h"
#include "shared/backoffice/statements/ReportRange.h"

#include "shared/core/NumberFormat.h"
#include "shared/io/Json.h"

#include <cmath>

namespace ondel::backoffice {

namespace {

// An empty or unreadable amount counts as 0. Callers that must show nothing for an empty amount
// therefore test the text itself first.
double LineAmount(const AccountTimelineRow& line) { return io::ParseInvariantDouble(line.Amount).value_or(0); }

// "−" before a negative amount, then its size grouped with two decimals.
QString LineAmountText(const AccountTimelineRow& line) {
    const double v = LineAmount(line);
    return (v < 0 ? QStringLiteral("\u2212") : QString()) + core::NumberFormat::Pattern(std::fabs(v), core::NumberFormat::MoneyPattern);
}

}  // namespace

bool LedgerView95::IsTradeLine(const QString& type) {
    // Entries have to be in capitals, since the type is upper-cased before the lookup. Any code
    // not listed, even an unknown one, counts as a money move.
    static const QStringList trades{QStringLiteral("TRADE_PNL"), QStringLiteral("COMMISSION"), QStringLiteral("SWAP"),
                                    QStringLiteral("TRADE"),     QStringLiteral("CLOSE"),      QStringLiteral("ROLLOVER")};
    return trades.contains(type.toUpper());
}

QString LedgerView95::NoteFor(const QString& type, const QString& note) { return IsTradeLine(type) ? QString() : CloseReasonLabel::Display(note); }

std::pair<QString, QString> LedgerView95::BadgeFor(const QString& status) {
    const QString s = status.toUpper();
    if (s == u"PENDING")
        return {QStringLiteral("PENDING"), QStringLiteral("wait")};
    // A failed line gets the same badge text as a rejected one.
    if (s == u"REJECTED" || s == u"FAILED")
        return {QStringLiteral("REJECTED"), QStringLiteral("bad")};
    // An empty pair means no badge; a status not named above ends here too.
    return {};
}

bool LedgerRules::OpensFundsQueue(const QString& type) {
    const QString t = type.toUpper();
    return t == u"DEPOSIT" || t == u"WITHDRAWAL";
}

EntityMenuDef LedgerMenu::Build(const AccountTimelineRow& line, const std::function<bool(const QString&)>& allows) {
    const auto [label, tone] = ClientPage::LedgerType(line.TxType, LineAmount(line));
    EntityMenuDef menu;
    menu.Header = label + (line.Amount.isEmpty() ? QString() : u' ' + LineAmountText(line)) + QStringLiteral(" \u00B7 ledger entry");
    menu.Items.append(EntityMenuItem{QStringLiteral("open"), QStringLiteral("Open transaction"), MenuSection::Top, true, {}, QStringLiteral("Enter"),
                                     false, true});
    // The funds item is added for deposits and withdrawals only; the allows check is handed on to
    // ScreenItem with the screen code.
    if (LedgerRules::OpensFundsQueue(line.TxType))
        menu.Items.append(FundsMenu::ScreenItem(QStringLiteral("funds"), QStringLiteral("Open in Deposits & withdrawals"), QStringLiteral("DEP"), allows));
    return menu;
}

PickerModel LedgerMenu::CopyItems(const AccountTimelineRow& line) {
    const bool hasId = !line.EntityId.isEmpty();
    // Shortened for display only: an id of 8 characters is shown whole, one of 9 as its first 8
    // and an ellipsis. CopyValue still copies the full id.
    const QString shown = line.EntityId.size() > 8 ? line.EntityId.left(8) + u'\u2026' : line.EntityId;
    return PickerModel{{PickerItem{QStringLiteral("id"), QStringLiteral("Transaction ID"), shown, hasId, hasId ? QString() : QStringLiteral("no ID")},
                        PickerItem{QStringLiteral("row"), QStringLiteral("Row as text")}},
                       QString()};
}

// Any choice other than "id", none included, copies the row as six tab-separated fields. Time and
// amount are copied as received, without the formatting used in Details, and the note is kept for
// trade lines as well.
QString LedgerMenu::CopyValue(const AccountTimelineRow& line, const std::optional<QString>& id) {
    if (id == u"id")
        return line.EntityId;
    return QStringList{line.Time, ClientPage::LedgerType(line.TxType, LineAmount(line)).first, line.Amount, CloseReasonLabel::Display(line.Note),
                       line.Status, line.EntityId}
        .join(u'\t');
}

QList<ImpactRow> LedgerMenu::Details(const AccountTimelineRow& line, const QString& currency) {
    const auto [label, tone] = ClientPage::LedgerType(line.TxType, LineAmount(line));
    QString amount;
    // The currency is added only to an amount that exists, so an empty amount never shows as a
    // currency alone.
    if (!line.Amount.isEmpty())
        amount = LineAmountText(line) + (currency.isEmpty() ? QString() : u' ' + currency);
    return {
        {QStringLiteral("Transaction ID"), line.EntityId, QStringLiteral("mu")},
        {QStringLiteral("Time (UTC)"), DayLabels::DayTime(line.Time), {}},
        {QStringLiteral("Type"), label, tone},
        {QStringLiteral("Amount"), amount, LineAmount(line) < 0 ? QStringLiteral("dn") : QStringLiteral("up")},
        {QStringLiteral("Reason"), line.Note.isEmpty() ? QString() : CloseReasonLabel::Display(line.Note),
         line.Note.isEmpty() ? QStringLiteral("mu") : QString()},
        {QStringLiteral("Status"), line.Status, {}},
    };
}

// The fixed presets map straight to days, and a custom range is measured. What cannot be resolved
// falls back to 90.
int RangeDays::Of(const QString& preset, const QDateTime& nowUtc, const QString& customFrom, const QString& customTo) {
    const QString p = HistoryRange::Normalize(preset);
    if (p == HistoryRange::Today)
        return 1;
    if (p == HistoryRange::D3)
        return 3;
    if (p == HistoryRange::D7)
        return 7;
    if (p == HistoryRange::D30)
        return 30;
    if (p == HistoryRange::Y1)
        return 365;
    if (p != HistoryRange::Custom)
        return 90;
    const HistoryRange::Window w = HistoryRange::Resolve(p, nowUtc, customFrom, customTo);
    if (!w.Ok)
        return 90;
    // Measured from the start of the range to now, not to its end, because the result says how far
    // back to reach. Part days round up so the start is still covered: a start 36 hours ago is 1.5
    // days and gives 2.
    const double days = std::ceil(double(w.From.msecsTo(nowUtc.toUTC())) / 86'400'000.0);
    // A start at or after now gives 1, and one 400 days ago gives 365.
    return days <= 0 ? 1 : days > 365 ? 365 : int(days);
}

}  // namespace ondel::backoffice
