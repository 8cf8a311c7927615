#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/CrmLeadList.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ondel::backoffice {

// The CRM lead row: its menu, the owner picker, the leads export and the lost-lead confirmation rows.
class CrmLeadMenu {
public:
    static EntityMenuDef Build(const CrmLead& lead, bool readOnly, bool ownersLoaded);
    static PickerModel OwnerPicker(const QString& currentOwnerId, const QList<CrmOwner>& owners);
    static QStringList CsvHeader();
    // Every text cell goes through the formula guard.
    static QString Csv(const QList<CrmLead>& leads);
    static QList<ImpactRow> LostImpact(const CrmLead& lead);
};

}  // namespace ondel::backoffice
