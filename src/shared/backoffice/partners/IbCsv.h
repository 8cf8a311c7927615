#pragma once

#include "shared/backoffice/partners/IbPartner.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ondel::backoffice {

// The partners export: text cells go through the formula guard, the owed amount leaves as a bare number.
class IbCsv {
public:
    using CurrencyOf = std::function<QString(const IbPartner&)>;

    static QStringList Header();
    static QString Build(const QList<IbPartner>& partners, const CurrencyOf& currencyOf);
};

}  // namespace ondel::backoffice
