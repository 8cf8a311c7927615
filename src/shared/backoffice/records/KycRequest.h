#pragma once

#include "shared/backoffice/records/BoFields.h"
#include "shared/io/Json.h"

#include <QString>

#include <optional>

namespace ondel::backoffice {

// An in-app identity check of one trading account. Status "PENDING", "APPROVED" or "REJECTED", held as sent.
struct KycRequest {
    QString Id;
    QString Status;
    QString DocumentType;   // "passport", "national_id", "drivers_license", as sent
    QString RejectionReason;
    QString AccountNumber;
    QString AccountFullName;
    QString AccountCountry;
    QString AccountPhone;
    QString CreatedAt;
    bool HasAddressProof = false;

    BO_RECORD(KycRequest)
    static KycRequest FromJson(const io::JsonElement& element);
};

// A client-portal KYC submission; the questionnaire answers are the client's plain text, unchanged.
struct ClientKycRequest {
    QString Id;
    QString Status;
    QString DocumentType;
    QString RejectionReason;
    bool HasAddressProof = false;
    QString AnnualIncome;
    QString SourceOfFunds;
    QString TradingExperience;
    QString EmploymentStatus;
    QString RiskTolerance;
    QString ClientFullName;
    QString ClientEmail;
    QString ClientCountry;
    QString ClientPhone;
    QString CreatedAt;
    // Set by the reader. No value: the answer did not say (nothing is offered), false: not verified.
    QString ClientId;
    std::optional<bool> ClientEmailVerified;

    BO_RECORD(ClientKycRequest)
    static ClientKycRequest FromJson(const io::JsonElement& element);
};

// A portal client's application for a live trading account.
struct LiveAccountRequest {
    QString Id;
    QString Status;
    QString RejectionReason;
    QString AccountTypeName;
    QString CreatedAccountNumber;
    QString ClientFullName;
    QString ClientEmail;
    QString ClientCountry;
    QString ClientPhone;
    QString CreatedAt;
    // Set by the reader.
    QString ClientId;
    std::optional<bool> ClientEmailVerified;

    BO_RECORD(LiveAccountRequest)
    static LiveAccountRequest FromJson(const io::JsonElement& element);
};

// One sign-up on the client portal.
struct PortalRegistration {
    QString Id;
    QString Email;
    QString FullName;
    QString Status;
    bool Verified = false;
    QString VerifiedAt;
    QString CreatedAt;
    QString Country;
    QString Phone;

    BO_RECORD(PortalRegistration)
    // Refuses anything but an object.
    static ReadResult<PortalRegistration> FromJson(const io::JsonElement& element);
};

}  // namespace ondel::backoffice
