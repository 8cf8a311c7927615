#include "shared/backoffice/risk/MarginScreen.h"

#include "shared/backoffice/risk/RiskText.h"
#include "shared/backoffice/statements/ReportRange.h"
#include "shared/core/Decimal.h"
#include "shared/core/FormulaGuard.h"
#include "shared/core/NumberFormat.h"

#include <algorithm>

namespace ondel::backoffice {

using core::Decimal;

namespace {

MarginStatus::Pair MarginPairOf(const MarginRow& row, int flag) {
    if (row.PositionCount == 0)
        return {QStringLiteral("NO POSITIONS"), QStringLiteral("b")};
    if (!row.MarginLevel)
        return {QStringLiteral("NO PRICE"), QStringLiteral("wait")};
    if (flag == MarginFlagTracker::StopOut)
        return {QStringLiteral("STOP-OUT"), QStringLiteral("bad")};
    if (flag == MarginFlagTracker::MarginCall)
        return {QStringLiteral("MARGIN CALL"), QStringLiteral("wait")};
    return {QStringLiteral("OK"), QStringLiteral("ok")};
}

QString MarginTwo(double v) { return Decimal::Format(v, u"0.00"); }
QString MarginUpTo2(double v) { return Decimal::Format(v, u"0.##"); }

}  // namespace

MarginStatus::Pair MarginStatus::Of(const MarginRow& row) {
    const int flag = AtStopOut(row) ? MarginFlagTracker::StopOut : AtCall(row) ? MarginFlagTracker::MarginCall : MarginFlagTracker::None;
    return MarginPairOf(row, flag);
}

MarginStatus::Pair MarginStatus::Of(const MarginRow& row, MarginFlagTracker& tracker, const QDateTime& now) {
    const std::optional<double> level = row.PositionCount > 0 ? row.MarginLevel : std::nullopt;
    return MarginPairOf(row, tracker.Evaluate(row.AccountId, level, row.MarginCallLevel, row.StopOutLevel, now));
}

bool MarginStatus::AtCall(const MarginRow& row) {
    return row.PositionCount > 0 && row.MarginLevel && *row.MarginLevel <= row.MarginCallLevel;
}

bool MarginStatus::AtStopOut(const MarginRow& row) {
    return row.PositionCount > 0 && row.MarginLevel && *row.MarginLevel <= row.StopOutLevel;
}

bool MarginStatus::IsSystem(const MarginRow& row, const QString& coverageAccountNumber) {
    return !coverageAccountNumber.isEmpty() && coverageAccountNumber == row.AccountNumber;
}

QString MarginLevelText::Format(double level, bool percent, int decimals) {
    QString text;
    if (level > Cap)
        text = QStringLiteral(">9,999");
    else
        text = Decimal::Format(level, decimals <= 0 ? QStringLiteral("#,##0") : QStringLiteral("#,##0.") + QString(decimals, u'#'));
    return percent ? text + u'%' : text;
}

QString MarginWatch::Capped(int shown, int total) {
    return QStringLiteral("SHOWING ") + Decimal::Format(double(shown), u"#,##0") + QStringLiteral(" OF ") +
           Decimal::Format(double(total), u"#,##0") + QStringLiteral(" · LOWEST MARGIN LEVEL FIRST");
}

CloseToStopOutList::Pick CloseToStopOutList::Of(const QList<MarginRow>& rows, int take) {
    QList<MarginRow> kept;
    for (const MarginRow& r : rows)
        if (r.PositionCount > 0 && r.MarginLevel && *r.MarginLevel > 0)
            kept.append(r);
    const auto byLevel = [](const MarginRow& a, const MarginRow& b) { return *a.MarginLevel < *b.MarginLevel; };
    const bool serverLevels = std::any_of(kept.cbegin(), kept.cend(), [](const MarginRow& r) { return r.MarginCallLevel > 0; });
    Pick pick;
    if (!kept.isEmpty() && !serverLevels) {
        std::stable_sort(kept.begin(), kept.end(), byLevel);
        pick = {FallbackTitle, kept, false};
    } else {
        QList<MarginRow> near;
        for (const MarginRow& r : kept)
            if (r.MarginCallLevel > 0 && *r.MarginLevel <= r.MarginCallLevel)
                near.append(r);
        std::stable_sort(near.begin(), near.end(), byLevel);
        pick = {Title, near, true};
    }
    if (pick.Rows.size() > std::max(take, 0))
        pick.Rows.resize(std::max(take, 0));
    return pick;
}

EntityMenuDef MarginMenu::Build(const MarginRow& row, bool readOnly, const std::function<bool(const QString&)>& allows, bool hedge) {
    const auto ok = [&](const char* code) { return allows && allows(QString::fromLatin1(code)); };
    const QString notInMenu = QStringLiteral("not in your menu");
    const QString closeReason = readOnly                  ? QStringLiteral("read-only role")
                                : hedge                   ? HedgeReason
                                : row.PositionCount == 0  ? QStringLiteral("no open positions")
                                                          : QString();
    const bool client = ok("CLI"), exposure = ok("EXP");
    EntityMenuDef menu{row.AccountNumber + QStringLiteral(" · ") + row.AccountFullName, {}};
    menu.Items.append({QStringLiteral("client"), QStringLiteral("Open client"), MenuSection::Top, client, client ? QString() : notInMenu,
                       client ? QStringLiteral("Enter") : QString(), false, client});
    menu.Items.append({QStringLiteral("exposure"), QStringLiteral("Live exposure for this account"), MenuSection::Top, exposure,
                       exposure ? QString() : notInMenu});
    menu.Items.append({QStringLiteral("closeAll"), QStringLiteral("Close all %1 positions…").arg(row.PositionCount), MenuSection::Trading,
                       closeReason.isEmpty(), closeReason, {}, true});
    return menu;
}

PickerModel MarginMenu::CopyItems(const MarginRow& row) {
    const bool named = !row.AccountFullName.isEmpty();
    return {{{QStringLiteral("number"), QStringLiteral("Account number"), row.AccountNumber, true, {}},
             {QStringLiteral("name"), QStringLiteral("Client name"), row.AccountFullName, named, named ? QString() : QStringLiteral("no name")},
             {QStringLiteral("id"), QStringLiteral("Account ID"), row.AccountId, true, {}}},
            {}};
}

QString MarginMenu::CopyValue(const MarginRow& row, const std::optional<QString>& id) {
    if (id == QLatin1String("name"))
        return row.AccountFullName;
    if (id == QLatin1String("id"))
        return row.AccountId;
    return row.AccountNumber;
}

MarginMenu::Plan MarginMenu::ClosePlan(const QList<MarginRow>& rows, const QString& coverageAccountNumber) {
    Plan plan;
    for (const MarginRow& r : rows) {
        if (MarginStatus::IsSystem(r, coverageAccountNumber))
            continue;
        (r.PositionCount > 0 ? plan.Close : plan.Skipped).append(r);
    }
    return plan;
}

QList<Figure> MarginFigures::For(const MarginRow& row, const QString& currency) {
    const MarginStatus::Pair status = MarginStatus::Of(row);
    const QString statusTone = status.Tone == u"bad" ? QStringLiteral("dn") : status.Tone == u"wait" ? QStringLiteral("am")
                               : status.Tone == u"ok" ? QStringLiteral("ok") : QStringLiteral("mu");
    const QString levelTone = status.Tone == u"bad" ? QStringLiteral("dn") : status.Tone == u"wait" ? QStringLiteral("am")
                              : row.MarginLevel ? QString() : QStringLiteral("mu");
    const double free = row.Equity - row.UsedMargin;
    return {
        {QStringLiteral("Status"), status.Label, statusTone, {}},
        {QStringLiteral("Margin level (%)"), RiskText::LevelText(row.MarginLevel), levelTone, {}},
        {QStringLiteral("Margin call level (%)"), Decimal::Format(row.MarginCallLevel, u"#,##0.##"), {}, {}},
        {QStringLiteral("Stop-out level (%)"), Decimal::Format(row.StopOutLevel, u"#,##0.##"), {}, {}},
        {QStringLiteral("Currency"), currency, currency.isEmpty() ? QStringLiteral("mu") : QString(), {}},
        {QStringLiteral("Equity"), core::NumberFormat::Unsigned(row.Equity, 2, true), row.Equity < 0 ? QStringLiteral("dn") : QString(), {}},
        {QStringLiteral("Used margin"), core::NumberFormat::Unsigned(row.UsedMargin, 2, true), {}, {}},
        {QStringLiteral("Free margin"), core::NumberFormat::Unsigned(free, 2, true), free < 0 ? QStringLiteral("dn") : QString(), {}},
        {QStringLiteral("Floating P/L"), RiskText::SignedMoney(row.FloatingPnl), row.FloatingPnl >= 0 ? QStringLiteral("up") : QStringLiteral("dn"), {}},
        {QStringLiteral("Positions"), QString::number(row.PositionCount), row.PositionCount == 0 ? QStringLiteral("mu") : QString(), {}},
        {QStringLiteral("Open volume (lots)"), Decimal::Format(row.Exposure, u"#,##0.00"), row.PositionCount == 0 ? QStringLiteral("mu") : QString(), {}},
    };
}

const QStringList MarginListCsv::Header{
    QStringLiteral("Account"),     QStringLiteral("Client"),       QStringLiteral("Status"),        QStringLiteral("Margin level (%)"),
    QStringLiteral("Currency"),    QStringLiteral("Equity"),       QStringLiteral("Free margin"),   QStringLiteral("Used margin"),
    QStringLiteral("Floating P/L"), QStringLiteral("Positions"),   QStringLiteral("Open volume (lots)"),
    QStringLiteral("Margin call level (%)"), QStringLiteral("Stop-out level (%)")};

QString MarginListCsv::G(const QString& text) { return core::FormulaGuard::Cell(text); }

QString MarginListCsv::Build(const QList<MarginRow>& rows, const std::function<QString(const MarginRow&)>& ccyOf) {
    QList<QStringList> lines;
    lines.reserve(rows.size());
    for (const MarginRow& r : rows)
        lines.append({G(r.AccountNumber), G(r.AccountFullName), MarginStatus::Of(r).Label, r.MarginLevel ? MarginUpTo2(*r.MarginLevel) : QString(),
                      G(ccyOf ? ccyOf(r) : QString()), MarginTwo(r.Equity), MarginTwo(r.Equity - r.UsedMargin), MarginTwo(r.UsedMargin),
                      MarginTwo(r.FloatingPnl), QString::number(r.PositionCount), MarginTwo(r.Exposure), MarginUpTo2(r.MarginCallLevel),
                      MarginUpTo2(r.StopOutLevel)});
    return ReportRange::Csv(Header, lines);
}

}  // namespace ondel::backoffice
