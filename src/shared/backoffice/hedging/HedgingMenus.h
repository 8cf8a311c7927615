#pragma once

#include "shared/backoffice/framework/EntityMenu.h"

#include <functional>

namespace ondel::backoffice {

// A menu item that opens another screen: enabled when the staff member's menu has the screen, else kept
// disabled with the reason; only an enabled primary item is primary and carries "Enter".
inline EntityMenuItem HedgingNavItem(const QString& id, const QString& label, bool primary, const std::function<bool(const QString&)>& canOpen,
                                     const char* screenCode) {
    const bool allowed = canOpen && canOpen(QString::fromLatin1(screenCode));
    EntityMenuItem item{id, label};
    item.Enabled = allowed;
    item.Reason = allowed ? QString() : QStringLiteral("not in your menu");
    item.Primary = allowed && primary;
    item.KeyHint = item.Primary ? QStringLiteral("Enter") : QString();
    return item;
}

}  // namespace ondel::backoffice
