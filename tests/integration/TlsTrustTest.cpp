#include "shared/io/TlsTrust.h"
#include "support/DevServerProcess.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTest>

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

// The program asks for the apply at start and begins it after its first frame; a TLS user that comes first begins it
// itself and still finds the CA.
TEST(TlsTrust, ALaterApplyWaitsUntilAskedAndTheFirstWaitBeginsIt) {
    ondel::test::DevServerProcess server;
    ASSERT_TRUE(server.Start());
    const QByteArray previous = qgetenv("SSL_CERT_FILE");
    qputenv("SSL_CERT_FILE", ondel::test::DevCaFile().toUtf8());
    const auto dev = QSslCertificate::fromPath(ondel::test::DevCaFile(), QSsl::Pem);
    ASSERT_EQ(dev.size(), 1);
    auto trusted = [&dev] { return QSslConfiguration::defaultConfiguration().caCertificates().contains(dev.first()); };
    // Qt's defaults as they are before any apply.
    auto config = QSslConfiguration::defaultConfiguration();
    auto cas = config.caCertificates();
    cas.removeAll(dev.first());
    config.setCaCertificates(cas);
    QSslConfiguration::setDefaultConfiguration(config);

    TlsTrust::ApplyToQtDefaultsLater();
    QTest::qWait(200);
    EXPECT_FALSE(trusted());
    TlsTrust::AwaitQtDefaults();
    EXPECT_TRUE(trusted());
    QSslSocket socket;
    socket.connectToHostEncrypted("trade.ondel.localhost", server.Port());
    EXPECT_TRUE(socket.waitForEncrypted(5000)) << socket.errorString().toStdString();
    // Asked again once it ran: nothing more to begin, nothing to wait for.
    TlsTrust::StartPendingApply();
    TlsTrust::SettleBeforeExit();
    qputenv("SSL_CERT_FILE", previous);
}
