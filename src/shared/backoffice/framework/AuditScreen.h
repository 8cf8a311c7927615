/*
 * Declares the wording, menu, figures and CSV export of the audit log, all worked out from
 * ManageAuditRow values passed in by the caller. The classes have static members only, so no
 * object is made and the only state held here is constant text. AudText is also used outside the
 * audit screen: the dashboard's activity feed asks it who acted and whether a change was direct,
 * so a change to its answers shows up there too.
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

// The audit log screen's words: who did what to which record, and the changes in readable form.
class AudText {
public:
    static inline const QString Title = QStringLiteral("AUDIT LOG");
    static inline const QString Detail = QStringLiteral("CHANGES");
    static inline const QString SaveCsv = QStringLiteral("SAVE AS CSV");
    static inline const QString LoadOlder = QStringLiteral("LOAD OLDER");
    static inline const QString When = QStringLiteral("WHEN (UTC)");
    static inline const QString Actor = QStringLiteral("DONE BY");
    static inline const QString Action = QStringLiteral("ACTION");
    static inline const QString Entity = QStringLiteral("RECORD TYPE");
    static inline const QString Order = QStringLiteral("TICKET #");
    static inline const QString Account = QStringLiteral("ACCOUNT");
    static inline const QString Fields = QStringLiteral("FIELDS CHANGED");
    static inline const QString SelectOne = QStringLiteral("Select an entry to view");
    static inline const QString NoChanges = QStringLiteral("No field changes recorded");
    // DashActivity::IsStaff compares the result of ActorOf with this word and with Client, and
    // takes a row that matches neither as staff work. Both words therefore act as markers as well
    // as display text, and must stay different from a staff member's name.
    static inline const QString System = QStringLiteral("System");
    static inline const QString Direct = QStringLiteral("Platform change");
    static inline const QString Client = QStringLiteral("Client");
    static inline const QString SourceKey = QStringLiteral("source: ");
    // Which empty word fits depends on the field, so EmptyWord takes the field name; swapLong is a
    // field that gets this one.
    static inline const QString BlankInherits = QStringLiteral("(blank: inherits)");
    static inline const QString Empty = QStringLiteral("(empty)");

    static bool NoStaff(const ManageAuditRow& row);
    static QString DirectSource(const ManageAuditRow& row);
    // DashActivity::Tone asks this before it looks at anything else, so a true here decides the
    // row's colour.
    static bool IsDirect(const ManageAuditRow& row);
    static QString ActorOf(const ManageAuditRow& row);
    static QString ActorTone(const ManageAuditRow& row);
    static QStringList Changes(const ManageAuditRow& row);
    static QString EmptyWord(const QString& field);
    // "-" values as the empty word of their field: "swapLong: - → 2.5" → "swapLong: (blank: inherits) → 2.5".
    static QString Readable(const QString& line);
    static QString AccountOf(const ManageAuditRow& row);
    static QString EntityName(const QString& type);
    static QString RecordTypeOf(const ManageAuditRow& row);
    static QString RecordOf(const ManageAuditRow& row);
    static QString Stat(int shown, bool olderExist, const QString& query, int loaded);
};

class AudMenu {
public:
    // The link is optional, so a row without a record to open can still have a menu.
    static EntityMenuDef Build(const ManageAuditRow& row, const std::optional<RecordLink>& link,
                               const std::function<bool(const QString& code)>& inMenu);
    static PickerModel CopyItems(const ManageAuditRow& row);
    static QString CopyValue(const ManageAuditRow& row, const QString& id);
};

class AudFigures {
public:
    static QList<Figure> For(const ManageAuditRow& row, const QString& when);
};

// The audit export: every cell of server text through the one formula guard, the time included.
class AudCsv {
public:
    // Returned by reference, so the list has to outlive the call.
    static const QStringList& Header();
    static QString G(const QString& cell);
    static QString Build(const QList<ManageAuditRow>& rows);
};

}  // namespace ondel::backoffice
