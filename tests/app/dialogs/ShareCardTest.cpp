/*
 * Checks the shareable picture of a trade and the texts that go with it, from the raw position or
 * history row to the finished PNG. ShareTrade builds the sample trades for the image and text
 * tests, while the data test makes its own from API records. Rendered text is checked through the
 * list of strings that Render reports as drawn, so no picture has to be read back for it. The
 * display time mode is shared static state, which the image test sets to UTC before it renders.
 */
#include "shared/trading/share/ShareCard.h"
#include "shared/trading/share/ReferralQr.h"

#include "shared/core/DisplayTime.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace ondel;
using trading::ShareCard;

namespace {

// The P/L is taken as given and not worked out from the prices, so a test can pair a flat price
// with a tiny loss. MarginRate keeps its default, on which the percentage checks below rely.
ShareCard::Trade ShareTrade(bool isBuy, double entry, double exit, double pnl, QString account = QStringLiteral("12345678")) {
    ShareCard::Trade t;
    t.Symbol = QStringLiteral("XAUUSD");
    t.IsBuy = isBuy;
    t.Lots = 0.5;
    t.Entry = entry;
    t.Exit = exit;
    t.ExitLabel = QStringLiteral("Close");
    t.Pnl = pnl;
    t.Currency = QStringLiteral("USD");
    t.Digits = 2;
    t.ContractSize = 100;
    t.Leverage = 100;
    t.Brand = QStringLiteral("Ondel Markets");
    t.AccountNumber = account;
    t.At = QDateTime(QDate(2026, 12, 16), QTime(14, 30), Qt::UTC);
    t.Mode = QStringLiteral("LIVE");
    t.Vurize = QStringLiteral("Ada Lovelace");
    return t;
}

QByteArray QrPng() { return trading::ReferralQr::Png(QStringLiteral("https://ondel.localhost/r/ADA2026")); }

// The cards the screenshot script looks at land in ONDEL_SHARE_PNG_DIR when it is set.
void Keep(const QByteArray& png, const QString& name) {
    // Without the variable an ordinary test run writes no files.
    const QString dir = qEnvironmentVariable("ONDEL_SHARE_PNG_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QFile f(QDir(dir).filePath(name));
    // A file that cannot be opened is passed over, since keeping pictures has no say in the test
    // result.
    if (f.open(QIODevice::WriteOnly))
        f.write(png);
}

TEST(ShareCardImage, WinLossAndReferralCardsNeverDrawTheAccountNumber) {
    core::DisplayTime::SetMode(core::DisplayTime::Utc);
    // 0.5 lots x 100 x 20.50 = 1025. The loss below uses the same prices as a sell, which gives
    // -1025, and the two sparks end at 20.5 and -20.5 to match.
    auto win = ShareTrade(true, 2300, 2320.5, 1025);
    win.Spark = QList<double>{0, 2, -1, 5, 9, 12, 20.5};
    auto loss = ShareTrade(false, 2300, 2320.5, -1025);
    loss.Spark = QList<double>{0, -3, 1, -6, -9, -14, -20.5};
    auto referralTrade = ShareTrade(true, 2300, 2310, 500);
    referralTrade.Spark = QList<double>{0, 1, 3, 2, 6, 10};
    const ShareCard::Options referral{true, true, QStringLiteral("ADA2026"), QrPng()};
    const struct {
        const char* file;
        ShareCard::Trade trade;
        std::optional<ShareCard::Options> options;
    } cards[] = {{"share-win.png", win, std::nullopt}, {"share-loss.png", loss, std::nullopt},
                 {"share-referral.png", referralTrade, referral}};
    for (const auto& c : cards) {
        SCOPED_TRACE(c.file);
        // Declared inside the loop, so strings from one card cannot satisfy or spoil the checks of
        // the next.
        QStringList drawn;
        const QImage image = ShareCard::Render(c.trade, std::nullopt, std::nullopt, c.options, &drawn);
        EXPECT_EQ(image.size(), QSize(1200, 630));
        // The PNG is decoded again to prove that it is a readable image of full size and not just
        // some bytes.
        const QByteArray png = ShareCard::RenderPng(c.trade, std::nullopt, std::nullopt, c.options);
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(png, "PNG"));
        EXPECT_EQ(decoded.size(), QSize(1200, 630));
        // The limit is half of the 3,024,000 raw bytes, so 1,512,000.
        EXPECT_LT(png.size(), 1200 * 630 * 4 / 2) << "written uncompressed";  // raw RGBA would be 3 MB
        Keep(png, QString::fromLatin1(c.file));
        const QString all = drawn.join(u'\n');
        EXPECT_FALSE(all.contains(QStringLiteral("12345678")));
        // Catches a mask that hides just the first digit.
        EXPECT_FALSE(all.contains(QStringLiteral("2345678")));
        // Also proves that the account line was drawn at all; without it, the two checks above
        // would pass on a card with no text.
        EXPECT_TRUE(all.contains(QStringLiteral("Account ••••5678  ·  16 DEC 2026  ·  14:30 UTC"))) << all.toStdString();
        EXPECT_FALSE(ShareCard::SummaryText(c.trade).contains(QStringLiteral("12345678")));
    }
    // The P/L colour reaches the background: green for the win, red for the loss.
    const QColor winBg = ShareCard::Render(win, std::nullopt, std::nullopt, std::nullopt).pixelColor(300, 600);
    const QColor lossBg = ShareCard::Render(loss, std::nullopt, std::nullopt, std::nullopt).pixelColor(300, 600);
    // Compares channels instead of exact colours, so the shade may be tuned without breaking the
    // test.
    EXPECT_GT(winBg.green(), winBg.red());
    EXPECT_GT(lossBg.red(), lossBg.green());
    // The referral block is drawn only with both a code and a QR image.
    QStringList drawn;
    ShareCard::Render(referralTrade, std::nullopt, std::nullopt, referral, &drawn);
    EXPECT_TRUE(drawn.contains(QStringLiteral("ADA2026")));
    drawn.clear();
    // Same trade, flags and code as before, but an empty image, so the missing QR alone must make
    // the block disappear.
    ShareCard::Render(referralTrade, std::nullopt, std::nullopt, ShareCard::Options{true, true, QStringLiteral("ADA2026"), {}}, &drawn);
    EXPECT_FALSE(drawn.contains(QStringLiteral("ADA2026")));
}

TEST(ShareCardText, MaskHeadlineAndAmounts) {
    // The last four characters stay and the rest become dots, after trimming. With four or fewer
    // characters nothing would be hidden, so the answer is empty: "5001" gives "", while "50012"
    // gives one dot and "0012".
    const struct {
        const char* in;
        const char* out;
    } masks[] = {{"12345678", "••••5678"}, {"50012", "•0012"}, {"5001", ""}, {"123", ""}, {"", ""}, {" 987654 ", "••7654"}};
    for (const auto& m : masks)
        EXPECT_EQ(ShareCard::MaskAccount(QString::fromUtf8(m.in)), QString::fromUtf8(m.out)) << m.in;

    // Zero counts as a gain: it gets the plus sign and the green.
    auto even = ShareTrade(true, 2300, 2300, 0);
    EXPECT_EQ(ShareCard::AmountText(even), "+0.00 USD");
    EXPECT_EQ(ShareCard::HeadlinePct(even), "+0.00%");
    EXPECT_EQ(ShareCard::PnlColor(0), QColor(0x3D, 0xCC, 0x7E));
    // The amount rounds to 0.00, yet sign and colour follow the unrounded value. The sign is the
    // real minus character U+2212, not a hyphen.
    auto tiny = ShareTrade(true, 2300, 2300, -0.004);
    EXPECT_EQ(ShareCard::AmountText(tiny), QStringLiteral("\u22120.00 USD"));
    EXPECT_EQ(ShareCard::PnlColor(-0.004), QColor(0xC8, 0x4A, 0x4A));
    // 0.5 lots x 100 x 2300 / 100 = 1150 margin; 1025 / 1150 = 89.13 %.
    const auto win = ShareTrade(true, 2300, 2320.5, 1025);
    EXPECT_EQ(ShareCard::HeadlinePct(win), "+89.13%");
    // 20.50 at 2 digits is 20.50 / 0.01 = 2,050 points.
    EXPECT_EQ(ShareCard::MoveText(win), "2,050 pts");
    EXPECT_EQ(ShareCard::SummaryText(win),
              "XAUUSD BUY 0.50 · Entry 2300.00 → Close 2320.50 · 1,025.00 USD (89.1%) · 1:100 · Ondel Markets");
    auto noRate = win;
    // Without a rate the margin is unknown, so the headline is empty and the summary drops its
    // bracketed percentage instead of showing a wrong one.
    noRate.MarginRate.reset();
    EXPECT_EQ(ShareCard::HeadlinePct(noRate), "");
    EXPECT_EQ(ShareCard::SummaryText(noRate), "XAUUSD BUY 0.50 · Entry 2300.00 → Close 2320.50 · 1,025.00 USD · 1:100 · Ondel Markets");
    EXPECT_EQ(ShareCard::ModeLabel(" live "), "LIVE");
    EXPECT_EQ(ShareCard::ModeLabel("Contest"), "");
    EXPECT_EQ(ShareCard::SafeFolder(" ../Ondel: Markets/ "), "Ondel Markets");
    auto slash = win;
    // A slash left in the file name would be read as a folder separator.
    slash.Symbol = QStringLiteral("US30/CASH");
    EXPECT_EQ(ShareCard::FileName(slash), "share-US30_CASH-20261216-143000.png");
}

TEST(ShareCardText, ReferralAnswers) {
    // These bytes are no real image: the parser is expected to hand over what it decodes without
    // looking inside.
    const QByteArray qr = QByteArray("png-bytes").toBase64();
    const auto full = ShareCard::ParseReferral(io::ParseJson(R"({"code":"ADA","link":"https://x.localhost/r/ADA","qr":"data:image/png;base64,)" + qr + "\"}"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->Link, "https://x.localhost/r/ADA");
    EXPECT_EQ(full->Qr, QByteArray("png-bytes"));
    // "@" is outside the base64 alphabet. The bad image is dropped but the referral itself
    // survives, and with no link there is nothing to make another code from.
    const auto broken = ShareCard::ParseReferral(io::ParseJson(R"({"code":"ADA","qr":"data:image/png;base64,@@@"})"));
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->Qr);
    // Only a link: the card gets a QR code of the link itself.
    const auto linkOnly = ShareCard::ParseReferral(io::ParseJson(R"({"code":"ADA","link":"https://x.localhost/r/ADA","qr":""})"));
    // Both levels are asserted because the image is dereferenced below.
    ASSERT_TRUE(linkOnly && linkOnly->Qr);
    QImage code;
    ASSERT_TRUE(code.loadFromData(*linkOnly->Qr, "PNG"));
    // Reading a PNG back can change the pixel format, and QImage compares unequal when formats
    // differ, so the expected image is converted first.
    EXPECT_EQ(code, trading::ReferralQr::Image(QStringLiteral("https://x.localhost/r/ADA")).convertToFormat(code.format()));
    EXPECT_FALSE(ShareCard::ParseReferral(io::ParseJson(R"({"code":""})")));
    EXPECT_FALSE(ShareCard::ParseReferral(io::ParseJson(R"(["code"])")));
}

TEST(ShareCardData, FromPositionNeedsARateAndHistoryTakesTheCloses) {
    api::PositionInfo p;
    p.Symbol = QStringLiteral("EURUSD");
    p.IsBuy = false;
    p.Volume = 1;
    p.OpenPrice = 1.1;
    p.ContractSize = 100000;
    p.Digits = 5;
    const QDateTime now(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC);
    // Without a conversion rate the P/L cannot be stated in the account currency, so no trade
    // comes back.
    EXPECT_FALSE(ShareCard::FromPosition(p, 1.09, "USD", 100, "B", "5001", std::nullopt, now));
    const auto t = ShareCard::FromPosition(p, 1.09, "USD", 100, "B", "5001", 1.0, now);
    ASSERT_TRUE(t);
    // A sell gains when the price falls: 1 x 100000 x (1.1 - 1.09) x 1.0 = 1000, with a tolerance
    // because these decimals are inexact in binary.
    EXPECT_NEAR(t->Pnl, 1000, 1e-6);
    EXPECT_EQ(t->ExitLabel, "Current");
    EXPECT_EQ(t->At, now);

    api::HistoryRow r;
    r.Symbol = QStringLiteral("EURUSD");
    r.IsBuy = true;
    r.OpenPrice = 1.1;
    r.Volume = 0.5;
    r.RealizedPnl = 30;
    r.Swap = -2;
    r.Commission = 3;
    // 10:00 at +01:00 is 09:00 UTC, the same moment as the last close below. The card must show
    // that time and not now, which is a day later.
    r.ClosedAt = QStringLiteral("2026-01-01T10:00:00+01:00");
    r.Status = QStringLiteral("closed");
    // Two closes of 0.25 lots at 1.2 and 1.3 give 0.5 lots and an average exit of 1.25.
    r.Closes = {{"2026-01-01T08:00:00Z", 0.25, 1.2, 10, 0, false}, {"2026-01-01T09:00:00Z", 0.25, 1.3, 20, 0, true}};
    const auto h = ShareCard::FromHistory(r, 100000, "USD", 100, "B", "5001", 1.0, now);
    // 30 - 2 - 3 = 25: the swap carries its own sign and is added, while the commission is a
    // positive cost and is subtracted.
    EXPECT_DOUBLE_EQ(h.Pnl, 25);
    EXPECT_DOUBLE_EQ(h.Lots, 0.5);
    EXPECT_NEAR(h.Exit, 1.25, 1e-9);
    EXPECT_EQ(h.At, QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC));
}

}  // namespace
