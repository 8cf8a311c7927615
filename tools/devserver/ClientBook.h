#pragma once

#include "Broker.h"
#include "StaffGate.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// What the back office keeps of the clients' own side: funds requests, transfers, payment methods, KYC
// submissions with their images, live-account applications, portal registrations, introducing-broker links and
// partners, the CRM, and the e-mails the broker would have sent. One per process, like the broker.
struct ClientBook {
    // A deposit or withdrawal: asked by the client ("" source) or recorded by staff ("STAFF").
    struct FundsRequest {
        QString Id;
        QString Account;
        QString Type;                 // "DEPOSIT", "WITHDRAWAL"
        QString Status = QStringLiteral("PENDING");
        double Amount = 0;
        QString Note;
        QString Source;
        QString Reference;
        QString MethodName;
        QString CreatedById;
        QString CreatedByName;
        QString MarkedById;           // the first approver of a withdrawal in dual mode
        QString MarkedByEmail;
        QString ReviewNote;
        QString BookedBalanceAfter;
        qint64 CreatedMs = 0;
    };
    struct PaymentMethod {
        QString Id;
        QString Type;
        bool Enabled = true;
        QString MinAmount;
        QString MaxAmount;            // empty: no maximum
        QString FeePercent = QStringLiteral("0");
        QString FeeFixed = QStringLiteral("0");
        QString Instructions;
        QString WalletAddress;
    };
    struct TransferLeg {
        QString Id;
        QString Account;
        QString Type;                 // "TRANSFER_OUT", "TRANSFER_IN"
        double Amount = 0;
        QString Note;
        QString Currency;
        qint64 AtMs = 0;
    };
    struct Answer {
        int Status = 200;
        QByteArray Body;
    };
    struct Email {
        QString To;
        QString Kind;
        QString Subject;
        qint64 AtMs = 0;
    };

    // An image or a PDF as uploaded, with the media type read from its first bytes.
    struct Document {
        QByteArray Bytes;
        QByteArray MediaType;
        QString FileName;
    };
    // A KYC submission of a trading account (Account) or of a portal client (ClientId).
    struct KycSubmission {
        QString Id;
        QString Account;
        QString ClientId;
        QString Status = QStringLiteral("PENDING");
        QString DocumentType;
        QString RejectionReason;
        QHash<QString, Document> Documents;       // "front", "back", "addressProof"
        QStringList Answers;                      // income, funds source, experience, employment, risk
        qint64 CreatedMs = 0;
    };
    // A client of the portal: a registration, the owner of live accounts and a CRM client.
    struct PortalClient {
        QString Id;
        QString Email;
        QString FullName;
        QString Country;
        QString Phone;
        QString Status = QStringLiteral("ACTIVE");
        bool Verified = false;
        qint64 VerifiedMs = 0;
        qint64 CreatedMs = 0;
        QString OwnerId;
        QString Stage = QStringLiteral("REGISTERED");
        QString Source = QStringLiteral("WEB");
    };
    struct Application {
        QString Id;
        QString ClientId;
        QString Status = QStringLiteral("PENDING");
        QString RejectionReason;
        QString AccountTypeName = QStringLiteral("Standard");
        QString CreatedAccountNumber;
        qint64 CreatedMs = 0;
    };
    struct IbLink {
        QString Id;
        QString IbAccount;
        QString ClientAccount;
        QString CommissionType;
        QString CommissionRate;
        double Pending = 0;                      // commission earned and not paid yet
        qint64 LastPayoutMs = 0;
        qint64 CreatedMs = 0;
    };
    struct Partner {
        qint64 SuspendedMs = 0;
        QString Reason;
    };
    // A payout to an introducing broker, waiting for a staff member other than the one who asked for it.
    struct Payout {
        QString Id;
        QString LinkId;                          // empty: every link of the partner
        QString IbAccount;
        QString ClientAccount;
        double Amount = 0;
        QString Status = QStringLiteral("PENDING");
        QString RequesterId;                     // a staff member, or empty when the partner asked
        qint64 RequestedMs = 0;
    };

    struct CrmLead {
        QString Id;
        QString Ref;
        QString FullName;
        QString Email;
        QString Phone;
        QString Country;
        QString Source;
        QString Status = QStringLiteral("NEW");
        QString OwnerId;
        QString ClientId;
        qint64 CreatedMs = 0;
        qint64 LastContactMs = 0;
    };
    // A note or a task of a CRM lead or client ("LEAD", "CLIENT").
    struct CrmEntry {
        QString Id;
        QString EntityType;
        QString EntityId;
        QString By;
        QString Text;            // a note's body, a task's title
        QString DueAt;
        QString OwnerId;
        bool Done = false;
        qint64 AtMs = 0;
    };
    struct TicketMessage {
        QString Id;
        QString From;
        bool Staff = false;
        QString Body;
        qint64 AtMs = 0;
    };
    struct Ticket {
        QString Id;
        QString Ref;
        QString ClientId;
        QString Subject;
        QString Status = QStringLiteral("OPEN");
        QString OwnerId;
        qint64 CreatedMs = 0;
        qint64 UpdatedMs = 0;
        QList<TicketMessage> Messages;
    };
    struct LeverageRequest {
        QString Id;
        QString Account;
        int From = 0;
        int To = 0;
        QString Status = QStringLiteral("PENDING");
        QString Reason;
        qint64 RequestedMs = 0;
    };
    // A lead of the plain lead list.
    struct Lead {
        QString Id;
        QString FullName;
        QString Email;
        QString Phone;
        QString Country;
        QString Source;
        QString Status = QStringLiteral("NEW");
        QString Notes;
        QString ConvertedAccount;
        QString AssignedAdminId;
        qint64 CreatedMs = 0;
    };

    QList<FundsRequest> Funds;                   // newest first
    QList<PaymentMethod> Methods;
    QList<TransferLeg> Transfers;                // newest first
    QHash<QString, Answer> StaffFundsDone;       // "account|key" -> the first outcome
    QHash<QString, bool> KycApproved;            // by account number
    QList<Email> Emails;                         // in the order sent
    QList<KycSubmission> Kyc;                    // of trading accounts, newest first
    QList<KycSubmission> ClientKyc;              // of portal clients, newest first
    QList<PortalClient> Clients;                 // newest first
    QList<Application> Applications;             // newest first
    QList<IbLink> IbLinks;
    QHash<QString, Partner> Partners;            // by the introducing broker's account number
    QList<Payout> Payouts;                       // newest first
    QList<CrmLead> CrmLeads;                     // newest first
    QList<CrmEntry> CrmNotes;                    // newest first
    QList<CrmEntry> CrmTasks;
    QList<Ticket> Tickets;                       // newest first
    QList<LeverageRequest> LeverageRequests;     // newest first
    QList<Lead> Leads;                           // newest first
    bool StaffFundsOn = true;
    bool ResendOn = true;
    bool MailOn = true;                          // off: e-mail is unavailable, a reset password comes back
    bool CrmOn = true;
    bool IbPayoutDual = true;                    // off: a staff payout credits the partner at once
    int NextId = 1;

    QString NewId(const char* prefix) { return QString::fromLatin1(prefix) + QString::number(NextId++); }
    void SendEmail(const QString& to, const QString& kind, const QString& subject);

    PortalClient* Client(const QString& id);
    IbLink* Link(const QString& id);

    static ClientBook& Of(Broker& broker);
};

// A refusal the back office words from its "code": {"error": message, "code": code}.
Reply ClientRefusal(int status, const QString& code, const QString& message);
// A money text above zero with at most the decimals of the currency (two when none is given); none for anything
// else, so that no amount is booked rounded.
std::optional<double> ClientAmount(const ondel::io::JsonElement& value, const QString& currency = {});
// Whether a text is a decimal the currency holds (a sign only when signed is asked for).
bool ClientFits(const QString& text, const QString& currency, bool signedText);
// A money value written with the currency's decimals.
QString ClientMoney(double value, const QString& currency);
// Why money may not move from one account to another now (other client, mode, currency, free margin); none when
// it may. Checked when a transfer is asked for and again when a second staff member approves it.
std::optional<Reply> MoneyTransferRefusal(Broker& broker, const Account& from, const QString& toNumber, double amount);
// Books a transfer: both legs, the transfer list and the audit.
void MoneyTransferBook(Broker& broker, const StaffCall& staff, Account& from, Account& to, double amount, const QString& note);
// Whether a text is a decimal amount of at most two decimals, 0 included.
bool ClientDecimalText(const QString& text);
