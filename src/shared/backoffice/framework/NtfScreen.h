/*
 * Declares the notification screen's rules as static functions over ManageNotification rows:
 * labels and filter chips, the menu and its copy texts, the figures, the mark-read plan and the
 * CSV export. No class keeps per-object state, so whatever a function needs comes in as an
 * argument, including the record link, the menu test and the received time as text.
 */
#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/framework/Navigation.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/ManageAuditRow.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ondel::backoffice {

// The notification screen's words.
class NtfText {
public:
    static inline const QString Title = QStringLiteral("NOTIFICATIONS");
    static inline const QString MarkAll = QStringLiteral("MARK ALL READ");
    static inline const QString Detail = QStringLiteral("NOTIFICATION");
    static inline const QString Read = QStringLiteral("READ");
    static inline const QString When = QStringLiteral("WHEN");
    static inline const QString Type = QStringLiteral("TYPE");
    static inline const QString TitleCol = QStringLiteral("TITLE");
    static inline const QString Message = QStringLiteral("MESSAGE");
    static inline const QString Related = QStringLiteral("RELATED RECORD");
    static inline const QString Unread = QStringLiteral("UNREAD");
    static inline const QString SelectOne = QStringLiteral("Select a notification to view");
    // Same words as MarkAll and MarkAllButton, but a constant of its own: rewording one leaves the
    // other two as they were.
    static inline const QString MarkAllTitle = QStringLiteral("MARK ALL READ");
    static inline const QString MarkAllButton = QStringLiteral("MARK ALL READ");
    static inline const QString ResetTitle = QStringLiteral("RESET CLIENT PASSWORD");
    static inline const QString ResetButton = QStringLiteral("RESET PASSWORD");
    static inline const QString ShownOnce = QStringLiteral("NEW PASSWORD (SHOWN ONCE)");
    static inline const QString AlreadyRead = QStringLiteral("already read");
    static inline const QString UnreadDot = QStringLiteral("\u25CF");
    // Chips are written with blanks, while a type word such as MARGIN_CALL_CLEARED has
    // underscores, so match a type through TypeGroup rather than against this list directly.
    static inline const QStringList TypeChips{QStringLiteral("STOP OUT"), QStringLiteral("MARGIN CALL"), QStringLiteral("COVERAGE"),
                                              QStringLiteral("PRICE SOURCE"), QStringLiteral("KYC")};

    static QString Stat(int unread, int total);
    static QString TypeLabel(const QString& type);
    // The filter chip of a type; empty when it has none ("MARGIN_CALL_CLEARED" has none).
    static QString TypeGroup(const QString& type);
    static QString RelatedOf(const ManageNotification& n);
    static bool CanResetPassword(const ManageNotification& n);
};

class NtfMenu {
public:
    // A lambda passed as inMenu becomes a temporary std::function that ends with the calling
    // statement, so the returned menu must not hold on to this reference.
    static EntityMenuDef Build(const ManageNotification& n, const std::optional<RecordLink>& link,
                               const std::function<bool(const QString& code)>& inMenu, bool readOnly);
    static PickerModel CopyItems(const ManageNotification& n);
    static QString CopyValue(const ManageNotification& n, const QString& id);
    // Longer than 40 characters: the first 40 and "…".
    static QString Short(const QString& text);
};

class NtfFigures {
public:
    static QList<Figure> For(const ManageNotification& n, const QString& receivedText);
};

class NtfBulk {
public:
    struct Plan {
        // Whole rows held by value, not ids, so a plan stays as computed when the screen's own
        // list is replaced later.
        QList<ManageNotification> Unread;
        int AlreadyRead = 0;
        // Compares the rows in order as well as the count: the same unread rows in another order
        // make a different plan.
        bool operator==(const Plan&) const = default;
    };
    static Plan MarkReadPlan(const QList<ManageNotification>& rows);
};

// The notification export: every cell of server text through the one formula guard, the received time and the
// type included; only the read state is ours.
class NtfCsv {
public:
    static const QStringList& Header();
    static QString G(const QString& cell);
    static QString Build(const QList<ManageNotification>& rows);
};

}  // namespace ondel::backoffice
