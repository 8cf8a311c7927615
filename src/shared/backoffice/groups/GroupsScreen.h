#pragma once

#include "shared/backoffice/accounts/GroupsAndSymbols.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::backoffice {

class GroupFigures {
public:
    static QList<Figure> For(const ManageGroup& g);
};

class GroupListCsv {
public:
    static const QStringList& Header();
    // "'" before a cell that would start a formula.
    static QString G(const QString& cell);
    static QString Build(const QList<ManageGroup>& groups, const QString& providerName);
};

// The saved height of the groups list above the pricing pane.
class GroupSplit {
public:
    static constexpr double ListMin = 96.0;
    static constexpr double PricingMin = 160.0;
    static constexpr double MaxShare = 0.7;
    static inline const QString Tip = QStringLiteral("Drag to resize \u00B7 double-click to fit the rows");
    static QString Key(const QString& a, const QString& b);
    static std::optional<double> Parse(const QStringList& stored);
    static QString Format(double height);
};

}  // namespace ondel::backoffice
