#include "support/DevServerProcess.h"

#include <curl/curl.h>

#include <gtest/gtest.h>

using ondel::test::DevServerProcess;

namespace {

struct Answer {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// A plain verified HTTPS GET: certificate and host name checks stay on.
Answer Get(const QString& url, const QString& caFile, bool ipv6 = false) {
    Answer a;
    CURL* curl = curl_easy_init();
    const QByteArray u = url.toUtf8(), ca = caFile.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, u.constData());
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 5000L);
    curl_easy_setopt(curl, CURLOPT_IPRESOLVE, ipv6 ? CURL_IPRESOLVE_V6 : CURL_IPRESOLVE_V4);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &a.body);
    a.code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &a.status);
    curl_easy_cleanup(curl);
    return a;
}

}  // namespace

TEST(DevServer, AnswersHealthOverVerifiedTlsOnBothLoopbacks) {
    DevServerProcess server;
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();

    for (const bool ipv6 : {false, true}) {
        SCOPED_TRACE(ipv6 ? "::1" : "127.0.0.1");
        const auto a = Get(server.BaseUrl() + "/api/health", ondel::test::DevCaFile(), ipv6);
        ASSERT_EQ(a.code, CURLE_OK) << curl_easy_strerror(a.code);
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.body, R"({"status":"ok"})");
    }
    EXPECT_EQ(Get(server.BaseUrl("feed.ondel.localhost") + "/api/health", ondel::test::DevCaFile()).status, 200);
    EXPECT_EQ(Get(server.BaseUrl() + "/api/nothing-here", ondel::test::DevCaFile()).status, 404);

    EXPECT_EQ(server.Stop(), 0);
    const QString log = server.Log();
    EXPECT_TRUE(log.contains("GET /api/health 200")) << log.toStdString();
    EXPECT_TRUE(log.contains("devserver: stopped"));
}

TEST(DevServer, IsRefusedByAClientThatDoesNotTrustTheLocalCa) {
    DevServerProcess server;
    ASSERT_TRUE(server.Start());
    // The system bundle does not hold the dev CA: verification must fail, not be skipped.
    const auto a = Get(server.BaseUrl() + "/api/health", "/etc/ssl/certs/ca-certificates.crt");
    EXPECT_EQ(a.code, CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_EQ(a.status, 0);
}

TEST(DevServer, LogsPathsWithoutTheirQuery) {
    DevServerProcess server;
    ASSERT_TRUE(server.Start());
    Get(server.BaseUrl() + "/api/health?ticket=s3cret", ondel::test::DevCaFile());
    server.Stop();
    const QString log = server.Log();
    EXPECT_TRUE(log.contains("GET /api/health 200"));
    EXPECT_FALSE(log.contains("s3cret"));
}
