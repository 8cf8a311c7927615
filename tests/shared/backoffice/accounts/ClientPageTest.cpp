#include "shared/backoffice/accounts/ClientPage.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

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
    for (const Case& c : {Case{"100", " a_book ", false, "CLOSED", "A-book", "A-book"}, Case{"100", "B-BOOK", false, "", "B-book", "B-book"},
                          Case{"100", "DEALING", false, "", "", ""}, Case{"100", "", true, "", "HEDGE LEG", ""},
                          Case{"9001", "A_BOOK", false, "", "HEDGE LEG", "HEDGE LEG"}, Case{"9001", "A_BOOK", false, "VOIDED", "HEDGE LEG", "VOIDED"},
                          Case{"100", "B_BOOK", false, "voided", "B-book", "B-book"}}) {
        ManagePosition p;
        p.AccountNumber = QString::fromLatin1(c.account);
        p.BookType = QString::fromLatin1(c.bookType);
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

}  // namespace
}  // namespace ondel::backoffice
