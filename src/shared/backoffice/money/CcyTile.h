#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace ondel::backoffice {

// The two texts of a currency tile: the largest amount with its code, then the others as "+amount CCY".
class CcyTile {
public:
    // Zero amounts dropped, the rest by absolute amount, largest first (ties keep their order);
    // nothing left gives "0.00" and an empty rest.
    static std::pair<QString, QString> Of(const QList<std::pair<QString, double>>& amounts);
};

}  // namespace ondel::backoffice
