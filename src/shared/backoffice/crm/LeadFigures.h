#pragma once

#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/Lead.h"

#include <QList>
#include <QString>

namespace ondel::backoffice {

// The detail figures of a lead and the rows of its status-change confirmation.
class LeadFigures {
public:
    // created: the creation time as the caller shows it.
    static QList<Figure> For(const Lead& lead, const QString& created);
    static QList<ImpactRow> Status(const Lead& lead, const QString& newStatus);
};

}  // namespace ondel::backoffice
