#pragma once

#include "shared/client/ICredentialBackend.h"

namespace ondel::client {

// The desktop's secret store (Secret Service through libsecret). The secret is kept only there; the target and
// the user name are lookup attributes. Every failure reads as "not found", false or a shorter list.
class SecretServiceCredentialBackend : public ICredentialBackend {
public:
    // New entries go to the collection of this alias; the store's default one when empty.
    explicit SecretServiceCredentialBackend(QString collection = QString()) : _collection(std::move(collection)) {}

    bool Write(const QString& target, const QString& user, const QString& secret, const QString& comment) override;
    CredentialRead Read(const QString& target) override;
    bool Delete(const QString& target) override;
    QStringList List(const QString& prefix) override;

private:
    QString _collection;
};

}  // namespace ondel::client
