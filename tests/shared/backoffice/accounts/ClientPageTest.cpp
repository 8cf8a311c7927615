/*
 * Checks the wording that tells how a position or deal is handled, and the shared set of hedge
 * account numbers which that wording consults. The set is static state of ClientPage, outliving a
 * single test, so tests that teach it numbers also forget them or change the server. The last test
 * has pool threads rewrite the set while the calling thread asks for wordings.
 */
#include "shared/backoffice/accounts/ClientPage.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>

namespace ondel::backoffice {
namespace {

// Each row feeds the same account and book type to both overloads, so the two expected words show
// where positions and deals part ways.
TEST(ClientPageTest, HandlingOfPositionsAndDeals) {
    ClientPage::ForgetHedgeAccounts();
    ClientPage::LearnHedgeAccount(QStringLiteral("9001"));
    struct Case {
        const char* account;
        const char* bookType;
        bool leg;
        const char* status;
        const char* position;
        const char* deal;
    };
    // Book types match after trimming and without regard to case: " a_book " gives "A-book". An
    // account in the hedge set outranks its book type, and for a deal the status VOIDED outranks
    // even that. The status match is exact, so "voided" stays "B-book".
    for (const Case& c : {Case{"100", " a_book ", false, "CLOSED", "A-book", "A-book"}, Case{"100", "B-BOOK", false, "", "B-book", "B-book"},
                          Case{"100", "DEALING", false, "", "", ""}, Case{"100", "", true, "", "HEDGE LEG", ""},
                          Case{"9001", "A_BOOK", false, "", "HEDGE LEG", "HEDGE LEG"}, Case{"9001", "A_BOOK", false, "VOIDED", "HEDGE LEG", "VOIDED"},
                          Case{"100", "B_BOOK", false, "voided", "B-book", "B-book"}}) {
        ManagePosition p;
        p.AccountNumber = QString::fromLatin1(c.account);
        p.BookType = QString::fromLatin1(c.bookType);
        // Only the position carries the leg flag, so the fourth row expects "HEDGE LEG" for it and
        // an empty word for the deal.
        p.IsCoverageLeg = c.leg;
        ManageDeal d;
        d.AccountNumber = p.AccountNumber;
        d.BookType = p.BookType;
        d.Status = QString::fromLatin1(c.status);
        EXPECT_EQ(ClientPage::Handling(p), QString::fromUtf8(c.position)) << c.account << c.bookType;
        EXPECT_EQ(ClientPage::Handling(d), QString::fromUtf8(c.deal)) << c.account << c.bookType << c.status;
    }
    ClientPage::ForgetHedgeAccounts();
}

TEST(ClientPageTest, TheHedgeSetBelongsToOneServer) {
    ClientPage::UseServer(QStringLiteral("one.localhost"));
    ClientPage::LearnHedgeAccount(QStringLiteral("9001"));
    // An empty number must not enter the set, or records without an account number would count as
    // hedge accounts.
    ClientPage::LearnHedgeAccount(QString());
    EXPECT_FALSE(ClientPage::IsHedgeAccount(QString()));
    // Naming the current server again keeps what was learned; only a different name drops it.
    ClientPage::UseServer(QStringLiteral("one.localhost"));
    EXPECT_TRUE(ClientPage::IsHedgeAccount(QStringLiteral("9001")));
    ClientPage::UseServer(QStringLiteral("two.localhost"));
    EXPECT_FALSE(ClientPage::IsHedgeAccount(QStringLiteral("9001")));
    ManageDeal deal;
    deal.AccountNumber = QStringLiteral("9001");
    deal.BookType = QStringLiteral("A_BOOK");
    EXPECT_EQ(ClientPage::Handling(deal), QStringLiteral("A-book"));
    EXPECT_EQ(ClientPage::Handling(std::nullopt, QString(), false), QString());
}

// Pool threads learn, forget and switch servers while this (the UI) thread reads; meant to run under
// ThreadSanitizer as well as plainly.
TEST(ClientPageTest, TheHedgeSetTakesWritersOnPoolThreadsWhileTheUiThreadReads) {
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    std::atomic<bool> stop{false};
    std::atomic<int> writes{0};
    for (int t = 0; t < 4; ++t) {
        pool.start([t, &stop, &writes] {
            for (int i = 0; !stop.load(); ++i) {
                // Writers and reader share the numbers 9000 to 9063, and the offset t makes the
                // writers start on different ones.
                ClientPage::LearnHedgeAccount(QString::number(9000 + (i + t) % 64));
                if (i % 97 == 0)
                    ClientPage::ForgetHedgeAccounts();
                // 389 is odd, so successive multiples alternate in parity and each switch by a
                // thread names the other server.
                if (i % 389 == 0)
                    ClientPage::UseServer(i % 2 ? QStringLiteral("a.localhost") : QStringLiteral("b.localhost"));
                writes.fetch_add(1);
            }
        });
    }
    ManagePosition leg;
    leg.IsCoverageLeg = true;
    ManageDeal deal;
    deal.BookType = QStringLiteral("B");
    int reads = 0;
    // Runs until both sides have done at least 20000 rounds, however the scheduler favours them.
    while (writes.load() < 20000 || reads < 20000) {
        deal.AccountNumber = QString::number(9000 + reads % 64);
        const QString word = ClientPage::Handling(deal);
        // Either word is right, depending on whether the number is in the set at that moment;
        // anything else would mean a broken read.
        EXPECT_TRUE(word == u"B-book" || word == u"HEDGE LEG") << word.toStdString();
        EXPECT_EQ(ClientPage::Handling(leg), QStringLiteral("HEDGE LEG"));
        ++reads;
    }
    // The workers hold references to stop and writes, so they must finish before those locals go
    // out of scope.
    stop = true;
    pool.waitForDone();
    ClientPage::ForgetHedgeAccounts();
    ClientPage::LearnHedgeAccount(QStringLiteral("9001"));
    EXPECT_TRUE(ClientPage::IsHedgeAccount(QStringLiteral("9001")));
    ClientPage::ForgetHedgeAccounts();
}

}  // namespace
}  // namespace ondel::backoffice
