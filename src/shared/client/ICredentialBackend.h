#pragma once

#include <QString>
#include <QStringList>

namespace ondel::client {

// What a credential read finds.
struct CredentialRead {
    bool Found = false;
    QString User;
    QString Secret;

    bool operator==(const CredentialRead&) const = default;
};

// A store of generic credentials by target name; targets compare without regard to case. Never throws.
class ICredentialBackend {
public:
    virtual ~ICredentialBackend() = default;
    virtual bool Write(const QString& target, const QString& user, const QString& secret, const QString& comment) = 0;
    virtual CredentialRead Read(const QString& target) = 0;
    virtual bool Delete(const QString& target) = 0;
    virtual QStringList List(const QString& prefix) = 0;
};

}  // namespace ondel::client
