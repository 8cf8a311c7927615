#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/ManageAccount.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace ondel::backoffice {

// Which ledger lines are trades and how a line reads. Codes are compared upper-cased.
class LedgerView95 {
public:
    static inline const QString IncludeTrades = QStringLiteral("Include trade P/L");
    static bool IsTradeLine(const QString& type);
    static bool IsMoneyMove(const QString& type) { return !IsTradeLine(type); }
    static QString NoteFor(const QString& type, const QString& note);
    // (text, tone): completed lines carry no badge.
    static std::pair<QString, QString> BadgeFor(const QString& status);
};

class LedgerRules {
public:
    // Deposits and withdrawals open in the funds queue.
    static bool OpensFundsQueue(const QString& type);
};

class LedgerMenu {
public:
    static EntityMenuDef Build(const AccountTimelineRow& line, const std::function<bool(const QString&)>& allows);
    static PickerModel CopyItems(const AccountTimelineRow& line);
    static QString CopyValue(const AccountTimelineRow& line, const std::optional<QString>& id);
    static QList<ImpactRow> Details(const AccountTimelineRow& line, const QString& currency);
};

// How many days a history range reaches back from now (1 to 365).
class RangeDays {
public:
    static int Of(const QString& preset, const QDateTime& nowUtc, const QString& customFrom, const QString& customTo);
};

}  // namespace ondel::backoffice
