#include "shared/io/TlsTrust.h"
#include "support/DevServerProcess.h"

#include <QSslSocket>

#include <gtest/gtest.h>

using ondel::io::TlsTrust;

TEST(TlsTrust, QtTrustsTheCaNamedBySslCertFileAndStillVerifies) {
    ondel::test::DevServerProcess server;
    ASSERT_TRUE(server.Start());
    const QByteArray previous = qgetenv("SSL_CERT_FILE");
    qputenv("SSL_CERT_FILE", ondel::test::DevCaFile().toUtf8());
    EXPECT_EQ(TlsTrust::ApplyToQtDefaults(), 1);
    EXPECT_EQ(TlsTrust::ApplyToQtDefaults(), 0);   // never added twice

    QSslSocket good;
    good.connectToHostEncrypted("trade.ondel.localhost", server.Port());
    EXPECT_TRUE(good.waitForEncrypted(5000)) << good.errorString().toStdString();

    // A name the certificate does not carry still fails: trust is added, checks stay on.
    QSslSocket wrongName;
    wrongName.connectToHostEncrypted("elsewhere.localhost", server.Port());
    EXPECT_FALSE(wrongName.waitForEncrypted(3000));
    EXPECT_EQ(wrongName.sslHandshakeErrors().isEmpty(), false);
    qputenv("SSL_CERT_FILE", previous);
}
