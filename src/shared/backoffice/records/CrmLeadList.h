#pragma once

#include "shared/backoffice/records/BoFields.h"
#include "shared/backoffice/records/CrmOwner.h"
#include "shared/io/Json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <type_traits>

namespace ondel::backoffice {

// One CRM lead. The phone is masked by the server; the record never masks or unmasks anything.
struct CrmLead {
    QString Id;
    QString Ref;
    QString FullName;
    QString Email;
    QString Phone;
    QString PhoneMasked;
    QString Country;
    QString Source;
    QString Status;
    std::optional<CrmOwner> Owner;
    QString ClientId;
    QString LastContactAt;
    QString CreatedAt;
    QString ClientRef;   // set by the reader

    QString OwnerHandle() const { return Owner ? Owner->Handle : QString(); }

    BO_RECORD(CrmLead)
    static CrmLead FromJson(const io::JsonElement& element);
};

// One note of a lead, its body carried as the plain text the server sent.
struct CrmNote {
    QString Id;
    QString At;
    QString By;
    QString Body;

    BO_RECORD(CrmNote)
    static CrmNote FromJson(const io::JsonElement& element);
};

// A follow-up task of a lead or a client; its owner is a plain text, unlike a lead's owner.
struct CrmTask {
    QString Id;
    QString Title;
    QString DueAt;
    QString Owner;

    BO_RECORD(CrmTask)
    static CrmTask FromJson(const io::JsonElement& element);
};

// One line of a CRM activity log.
struct CrmActivity {
    QString At;
    QString By;
    QString Text;

    BO_RECORD(CrmActivity)
    static CrmActivity FromJson(const io::JsonElement& element);
};

// One answer of the lead list.
struct CrmLeadList {
    QMap<QString, int> Counts;   // names compare exactly: NEW and new are two entries
    QString Conversion30d;
    int Total = 0;
    QList<CrmLead> Rows;
    QList<CrmOwner> Owners;
    QStringList Sources;

    BO_RECORD(CrmLeadList)
    // Refuses a count that is a number but no whole 32-bit literal (2.5, 2.0, 1e3): the list is unreadable then.
    static ReadResult<CrmLeadList> FromJson(const io::JsonElement& element);

    // Every element of the array under the key, whatever its kind, through the element reader, in order.
    template <typename Read>
    static auto Items(const io::JsonElement& element, QStringView key, Read&& read) {
        using Item = std::decay_t<std::invoke_result_t<Read&, const io::JsonElement&>>;
        return bo::ItemsOf<Item>(element.Get(key), read);
    }
};

// One lead with its notes and tasks.
struct CrmLeadDetail {
    CrmLead Lead;
    QList<CrmNote> Notes;
    QList<CrmTask> Tasks;

    BO_RECORD(CrmLeadDetail)
    static CrmLeadDetail FromJson(const io::JsonElement& element);
};

// The outcome of converting a lead into a client.
struct CrmConvertResult {
    QString ClientId;
    QString ClientRef;
    bool Invited = false;

    BO_RECORD(CrmConvertResult)
    static CrmConvertResult FromJson(const io::JsonElement& element);
};

}  // namespace ondel::backoffice
