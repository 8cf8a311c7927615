#pragma once

#include "shared/client/ICredentialBackend.h"

#include <QMap>

namespace ondel::client {

// Credentials that live only as long as the process; not safe for concurrent writers.
class MemoryCredentialBackend : public ICredentialBackend {
public:
    bool Write(const QString& target, const QString& user, const QString& secret, const QString& comment) override;
    CredentialRead Read(const QString& target) override;
    bool Delete(const QString& target) override;
    QStringList List(const QString& prefix) override;

private:
    struct Entry {
        QString Target;
        QString User;
        QString Secret;
    };
    QMap<QString, Entry> _entries;   // keyed by the lower-cased target
};

}  // namespace ondel::client
