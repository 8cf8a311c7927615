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

    QList<FundsRequest> Funds;                   // newest first
    QList<PaymentMethod> Methods;
    QList<TransferLeg> Transfers;                // newest first
    QHash<QString, Answer> StaffFundsDone;       // "account|key" -> the first outcome
    QHash<QString, bool> KycApproved;            // by account number
    QList<Email> Emails;                         // in the order sent
    bool StaffFundsOn = true;
    int NextId = 1;

    QString NewId(const char* prefix) { return QString::fromLatin1(prefix) + QString::number(NextId++); }
    void SendEmail(const QString& to, const QString& kind, const QString& subject);

    static ClientBook& Of(Broker& broker);
};

// A refusal the back office words from its "code": {"error": message, "code": code}.
Reply ClientRefusal(int status, const QString& code, const QString& message);
// A money text with at most two decimals, above zero; none for anything else.
std::optional<double> ClientAmount(const ondel::io::JsonElement& value);
// Whether a text is a decimal amount of at most two decimals, 0 included.
bool ClientDecimalText(const QString& text);
