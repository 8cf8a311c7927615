#pragma once

#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/partners/IbPartner.h"

#include <QList>
#include <QString>

namespace ondel::backoffice {

// The detail figures of one partner.
class IbFigures {
public:
    static QList<Figure> For(const IbPartner& partner, const QString& currency, const QString& lastPaid);
};

}  // namespace ondel::backoffice
