/*
 * Decides who may give an account its own leverage and what the typed text means.
 * CanSetCustomLeverage yields the permission that callers can pass to Parse and Hint as
 * maySetCustom. Parse tests for blank text, then the caps, then the number format, and the
 * permission last, so a bad number is reported before a missing right.
 */
#include "shared/backoffice/accounts/LeverageEditing.h"

#include "shared/backoffice/accounts/LeverageCap.h"
#include "shared/trading/ticket/SizingMath.h"

namespace ondel::backoffice {

bool LeverageEditing::CanSetCustomLeverage(const std::optional<ShellInfo>& shell) {
    if (!shell)
        return false;
    return shell->CanManageFinance || shell->Role.compare(QStringLiteral("broker_admin"), Qt::CaseInsensitive) == 0;
}

LeverageEditing::Parsed LeverageEditing::Parse(const QString& text, bool maySetCustom, int groupLeverage, std::optional<int> brokerMax) {
    if (text.trimmed().isEmpty())
        return {true, std::nullopt, {}};
    // A group leverage of zero or less is passed on as no cap.
    if (auto error = LeverageCap::Check(text, brokerMax, groupLeverage > 0 ? std::optional<int>(groupLeverage) : std::nullopt))
        return {false, std::nullopt, *error};
    int value = 0;
    if (!trading::LeverageInput::TryParse(text.trimmed(), value))
        return {false, std::nullopt, trading::LeverageInput::Rule};
    // Without the permission the group's own value is still accepted: for a group at 200, "200"
    // passes and is returned as 200, while "100" is refused.
    if (maySetCustom || value == groupLeverage)
        return {true, value, {}};
    return {false, std::nullopt,
            QStringLiteral("A custom leverage needs an admin or the Add / deduct funds permission. Leave it empty to use the group's 1:") +
                QString::number(groupLeverage) + u'.'};
}

QString LeverageEditing::Hint(bool maySetCustom, std::optional<int> groupLeverage) {
    if (maySetCustom)
        return QStringLiteral("blank = the group's own leverage");
    return QStringLiteral("the group's leverage") + (groupLeverage ? QStringLiteral(" (1:") + QString::number(*groupLeverage) + u')' : QString()) +
           QStringLiteral(" applies; a custom leverage needs an admin or the Add / deduct funds permission");
}

}  // namespace ondel::backoffice
