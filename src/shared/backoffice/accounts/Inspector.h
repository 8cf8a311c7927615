#pragma once

#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/ManageAccount.h"
#include "shared/backoffice/records/ManagePosition.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// The money figures of the selected account in the accounts screen's inspector.
class InspectorFigures {
public:
    // Five figures, six with a margin level (shown only with open positions).
    static QList<Figure> For(const ManageAccount& account, const std::optional<MarginRow>& row);
    // "#,##0.00" with the true minus.
    static QString M(double amount);
};

// Where the inspector sits: docked beside the list from a wide window on.
class InspectorPolicy {
public:
    static constexpr int Width = 320;
    static constexpr int WideWindow = 1600;
    static bool DockedByDefault(int windowWidth) { return windowWidth >= WideWindow; }
};

}  // namespace ondel::backoffice
