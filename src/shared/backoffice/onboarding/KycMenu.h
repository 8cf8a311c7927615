#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/onboarding/KycItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace ondel::backoffice {

// Row menu, copy picker and bulk-reject plan of the KYC screen. allows answers whether the staff member's menu
// holds a screen code.
class KycMenu {
public:
    using Allows = std::function<bool(const QString&)>;

    static EntityMenuDef Build(const KycItem& item, bool readOnly, const Allows& allows);
    // A decided check's inspector offers no decision.
    static EntityMenuDef ForInspector(const EntityMenuDef& menu, const QString& status);
    static QString KeepSelection(const QString& selected, const QStringList& ids);
    static PickerModel CopyItems(const KycItem& item);
    static QString CopyValue(const KycItem& item, const std::optional<QString>& id);
    // The pending items in order, and how many were left out as already decided.
    static std::pair<QList<KycItem>, int> RejectPlan(const QList<KycItem>& items);
};

}  // namespace ondel::backoffice
