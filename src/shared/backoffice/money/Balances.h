/*
 * Declares the texts, row menu, figures and CSV export for a list of account balances. All methods
 * are static and keep no state: the account, its margin row and the permission check are passed in
 * on each call.
 */
#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/ManageAccount.h"
#include "shared/backoffice/records/ManagePosition.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace ondel::backoffice {

// The account balances screen.
class WalText {
public:
    static inline const QString Title = QStringLiteral("ACCOUNT BALANCES");
    static inline const QString Account = QStringLiteral("ACCOUNT");
    static inline const QString Client = QStringLiteral("CLIENT");
    static inline const QString Mode = QStringLiteral("LIVE / DEMO");
    static inline const QString Status = QStringLiteral("STATUS");
    static inline const QString Balance = QStringLiteral("BALANCE");
    static inline const QString Credit = QStringLiteral("CREDIT");
    static inline const QString Equity = QStringLiteral("EQUITY");
    static inline const QString Free = QStringLiteral("FREE MARGIN");
    static inline const QString Floating = QStringLiteral("FLOATING P/L");
    static inline const QString Search = QStringLiteral("Search account or client");

    static const QList<std::pair<QString, QString>>& Chips();
    static QString Stat(int count, const QString& balance, const QString& credit, const QString& equity);
};

// Build makes the menu of screens to open, while CopyItems and CopyValue serve the copy picker and
// must agree on its ids.
class WalMenu {
public:
    // An item the callback refuses stays in the menu, disabled and with a reason; an empty
    // callback refuses all of them.
    static EntityMenuDef Build(const ManageAccount& account, const std::function<bool(const QString&)>& allows);
    static PickerModel CopyItems(const ManageAccount& account);
    static QString CopyValue(const ManageAccount& account, const std::optional<QString>& id);
};

class WalFigures {
public:
    // Live figures show when a margin row is given or the screen falls back to the balance.
    static QList<Figure> For(const ManageAccount& account, const std::optional<MarginRow>& row, bool balanceFallback);
};

// The balances as CSV: server text guarded, numbers bare.
class WalCsv {
public:
    static const QStringList& Header();
    static QString G(const QString& text);
    // marginOf is called with the account's Id, not its number, and may return nothing for an
    // account without a margin row.
    static QString Build(const QList<ManageAccount>& accounts, const std::function<std::optional<MarginRow>(const QString&)>& marginOf);
};

}  // namespace ondel::backoffice
