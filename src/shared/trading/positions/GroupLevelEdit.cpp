/*
 * Carries a level typed for a whole symbol group through its edit: LevelOf reads the text, Body
 * places the level on the stop-loss or take-profit side of a bulk request, and ResultText words
 * the rows that came back. Common and CustomTip describe the levels of several positions, as one
 * shared value or line by line.
 */
#include "shared/trading/positions/GroupLevelEdit.h"

#include "shared/trading/positions/ModifyAll.h"
#include "shared/api/ApiClient.h"
#include "shared/core/PriceRounding.h"

namespace ondel::trading {

QString GroupLevelEdit::Hint(const QList<std::pair<double, bool>>& legs) {
    return QStringLiteral("Applies to ") + ModifyAll::SummaryLine(legs);
}

std::pair<std::optional<api::BulkLevel>, std::optional<QString>> GroupLevelEdit::LevelOf(const QString& text, int digits) {
    const QString t = text.trimmed();
    // An empty text, a hyphen, an em dash and an en dash are a request to clear the level, not an
    // error.
    if (t.isEmpty() || t == QLatin1String("-") || t == QStringLiteral("\u2014") || t == QStringLiteral("\u2013"))
        return {api::BulkLevel::Clear, std::nullopt};
    // ParseNumber takes only finite numbers above zero, so "0" is answered with an error and does
    // not clear the level.
    const auto value = ModifyAll::ParseNumber(t);
    if (!value)
        return {std::nullopt, u'\'' + t + QStringLiteral("' is not a price")};
    return {api::BulkLevel::Price(PriceRounding::Format(*value, digits)), std::nullopt};
}

api::JsonBody::Object GroupLevelEdit::Body(const QStringList& positionIds, bool isStopLoss, const api::BulkLevel& level) {
    // The side not being edited is passed as nullopt, which is distinct from BulkLevel::Clear, a
    // level in its own right.
    return api::ApiClient::ModifyBulkBody(positionIds, isStopLoss ? std::optional(level) : std::nullopt,
                                          isStopLoss ? std::nullopt : std::optional(level));
}

QString GroupLevelEdit::ResultText(const QString& head, const QList<api::BulkModifyRow>& rows,
                                   const std::function<std::optional<QString>(const QString&)>& labelOf) {
    QStringList failed;
    int failedCount = 0;
    for (const api::BulkModifyRow& row : rows) {
        if (row.Ok)
            continue;
        ++failedCount;
        // Two errors are spelled out while failedCount keeps counting, so five failed rows end in
        // "+3 more".
        if (failed.size() < 2) {
            const std::optional<QString> label = labelOf ? labelOf(row.PositionId) : std::nullopt;
            // Without a labelOf function, or when it gives no label or an empty one, the error
            // stands alone.
            failed.append(label && !label->isEmpty() ? *label + QStringLiteral(": ") + row.Error : row.Error);
        }
    }
    if (failedCount == 0)
        return head;
    const QString dot = QStringLiteral(" \u00B7 ");
    QString s = head + dot + failed.join(dot);
    if (failedCount > 2)
        s += dot + u'+' + QString::number(failedCount - 2) + QStringLiteral(" more");
    return s;
}

QString GroupLevelEdit::Common(const QStringList& values) {
    // An empty result has three meanings: no values, differing values, or a first value that is
    // itself empty.
    if (values.isEmpty() || values.first().isEmpty())
        return QString();
    for (const QString& v : values) {
        if (v != values.first())
            return QString();
    }
    return values.first();
}

QString GroupLevelEdit::CustomTip(const QList<std::pair<QString, QString>>& pairs) {
    QStringList lines;
    for (const auto& [label, level] : pairs)
        lines.append(label + QStringLiteral(": ") + (level.isEmpty() ? QStringLiteral("none") : level));
    return lines.join(u'\n');
}

QString GroupLevelEdit::Tip(int n) {
    return QStringLiteral("Set for all ") + QString::number(n) + QStringLiteral(" positions");
}

}  // namespace ondel::trading
