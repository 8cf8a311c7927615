#pragma once

#include "shared/backoffice/records/BoFields.h"
#include "shared/io/Json.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ondel::backoffice {

// One logged action as staff see it. DiffLines are readable plain text, one change each, in the server's order.
struct ManageAuditRow {
    QString Id;
    QString ActorEmail;   // empty or "SYSTEM" when no staff member acted
    QString ActionLabel;
    QString EntityType;
    QString EntityId;
    QString Href;
    QString OrderText;      // "EURUSD BUY 0.10 · #123"
    QString OrderAccount;
    QStringList DiffLines;
    QString CreatedAtLabel;
    QString EntityLabel;
    // Set by the reader.
    QString ActorKind;   // "STAFF", "CLIENT", "DIRECT"
    QString Source;

    BO_RECORD(ManageAuditRow)
    // Refuses anything but an object, and an order ticket that is a number but no whole 64-bit number.
    static ReadResult<ManageAuditRow> FromJson(const io::JsonElement& value);
    // Every element of an audit list; one refused element refuses the list.
    static ReadResult<QList<ManageAuditRow>> ListFromJson(const io::JsonElement& array);
};

// One entry of the paged audit log: the row read from the entry, and its raw action code and time.
struct AuditEntry {
    ManageAuditRow Row;
    QString Action;
    QString CreatedAt;

    BO_RECORD(AuditEntry)
    static ReadResult<AuditEntry> FromJson(const io::JsonElement& value);
    static ReadResult<QList<AuditEntry>> ListFromJson(const io::JsonElement& array);
};

// One page of the audit log; HasOlder when the server cut the answer short.
struct AuditPage {
    QList<AuditEntry> Rows;
    bool HasOlder = false;

    BO_RECORD(AuditPage)
};

// One staff notification. Type is the upper-case event code as sent ("MARGIN_CALL", "STOP_OUT", …).
struct ManageNotification {
    QString Id;
    QString Type;
    QString Title;
    QString Body;
    QString EntityType;
    QString EntityId;
    bool Read = false;
    QString CreatedAt;
    QString EntityLabel;

    BO_RECORD(ManageNotification)
    static ManageNotification FromJson(const io::JsonElement& value);
};

}  // namespace ondel::backoffice
