#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/records/BrokerSymbol.h"
#include "shared/backoffice/records/ManageAccount.h"
#include "shared/backoffice/records/ManageGroup.h"

#include <QList>
#include <QString>

namespace ondel::backoffice {

// Picker contents for choosing an account, a symbol or a country.
class PickerSources {
public:
    static PickerModel Accounts(const QList<ManageAccount>& accounts, bool includeSystem);
    static PickerModel Symbols(const QList<BrokerSymbol>& symbols);
    static PickerModel Countries();
};

// The target-group picker of a group move: which groups may take the selected accounts, and why not.
class GroupPicker {
public:
    static inline const QString SystemHidden = QStringLiteral("Hedge groups hidden");
    static bool IsSystem(const ManageGroup& group) { return group.Category == u"COVERAGE"; }
    static PickerModel For(const QList<ManageAccount>& selected, const QList<ManageGroup>& groups);
};

}  // namespace ondel::backoffice
