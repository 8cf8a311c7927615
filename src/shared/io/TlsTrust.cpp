#include "shared/io/TlsTrust.h"

#include <QSslCertificate>
#include <QSslConfiguration>

namespace ondel::io {

QString TlsTrust::CaFile() { return qEnvironmentVariable("SSL_CERT_FILE"); }

int TlsTrust::ApplyToQtDefaults() {
    const QString file = CaFile();
    if (file.isEmpty())
        return 0;
    const auto extra = QSslCertificate::fromPath(file, QSsl::Pem);
    if (extra.isEmpty())
        return 0;
    auto config = QSslConfiguration::defaultConfiguration();
    auto cas = config.caCertificates();
    int added = 0;
    for (const auto& cert : extra)
        if (!cas.contains(cert)) {
            cas.append(cert);
            ++added;
        }
    config.setCaCertificates(cas);
    QSslConfiguration::setDefaultConfiguration(config);
    return added;
}

}  // namespace ondel::io
