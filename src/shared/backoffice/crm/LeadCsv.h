#pragma once

#include "shared/backoffice/records/Lead.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ondel::backoffice {

// The leads export; every cell holds server or typed text and goes through the formula guard.
class LeadCsv {
public:
    static QStringList Header();
    static QString Build(const QList<Lead>& leads);
};

}  // namespace ondel::backoffice
