#pragma once

#include "shared/backoffice/records/CrmLeadList.h"

namespace ondel::backoffice {

// One client of the CRM client list; money figures are decimal texts as sent.
struct CrmClientRow {
    QString Id;
    QString Ref;
    QString FullName;
    QString Email;
    QString Kyc;
    int Accounts = 0;
    QString Balance;
    QString DepositsLtd;
    QString LastLoginAt;
    std::optional<CrmOwner> Owner;
    QString Stage;
    bool Suspended = false;
    bool OtherCurrency = false;
    QString CreatedAt;

    QString OwnerHandle() const { return Owner ? Owner->Handle : QString(); }

    BO_RECORD(CrmClientRow)
    static CrmClientRow FromJson(const io::JsonElement& element);
};

// The counts above the client list.
struct CrmClientCounts {
    int Total = 0;
    int KycPending = 0;
    int Funded = 0;
    int Dormant60d = 0;
    QString Deposits30d;

    BO_RECORD(CrmClientCounts)
    static CrmClientCounts FromJson(const io::JsonElement& element);
};

// One answer of the client list; its money figures are in Currency, which has no default.
struct CrmClientList {
    CrmClientCounts Counts;
    QString Currency;
    int Total = 0;
    QList<CrmClientRow> Rows;
    QList<CrmOwner> Owners;

    BO_RECORD(CrmClientList)
    static CrmClientList FromJson(const io::JsonElement& element);
};

// The identity part of the client page.
struct CrmClientHead {
    QString Id;
    QString Ref;
    QString FullName;
    QString Email;
    QString Phone;
    QString Country;
    QString RegisteredAt;
    QString LastLoginAt;
    QString Kyc;
    QString Source;
    std::optional<CrmOwner> Owner;
    bool Suspended = false;

    BO_RECORD(CrmClientHead)
    static CrmClientHead FromJson(const io::JsonElement& element);
};

// One trading account of a CRM client.
struct CrmClientAccount {
    QString Id;
    QString AccountNumber;
    QString Plan;
    QString Mode;
    QString Balance;
    QString Currency;
    QString Status;

    BO_RECORD(CrmClientAccount)
    static CrmClientAccount FromJson(const io::JsonElement& element);
};

// The client's money over its whole life; Net is the server's, never computed here.
struct CrmLifetime {
    QString Deposits;
    QString Withdrawals;
    QString Net;

    BO_RECORD(CrmLifetime)
    static CrmLifetime FromJson(const io::JsonElement& element);
};

// One answer of the client page.
struct CrmClientDetail {
    CrmClientHead Client;
    QList<CrmClientAccount> Accounts;
    CrmLifetime Lifetime;
    QList<CrmTask> Tasks;
    QList<CrmActivity> Activity;

    BO_RECORD(CrmClientDetail)
    static CrmClientDetail FromJson(const io::JsonElement& element);
};

}  // namespace ondel::backoffice
