#include "shared/backoffice/accounts/ClientPage.h"

#include <QSet>

#include <mutex>

namespace ondel::backoffice {

namespace {

struct HedgeSet {
    std::mutex Lock;
    QSet<QString> Numbers;
};

HedgeSet& Hedges() {
    static HedgeSet set;
    return set;
}

const QString& HedgeLegWord() {
    static const QString word = QStringLiteral("HEDGE LEG");
    return word;
}

QString BookWord(const QString& bookType) {
    const QString t = bookType.trimmed().toUpper();
    if (t.startsWith(u'A'))
        return QStringLiteral("A-book");
    if (t.startsWith(u'B'))
        return QStringLiteral("B-book");
    return {};
}

}  // namespace

void ClientPage::LearnHedgeAccount(const QString& accountNumber) {
    if (accountNumber.isEmpty())
        return;
    std::lock_guard lock(Hedges().Lock);
    Hedges().Numbers.insert(accountNumber);
}

void ClientPage::ForgetHedgeAccounts() {
    std::lock_guard lock(Hedges().Lock);
    Hedges().Numbers.clear();
}

bool ClientPage::IsHedgeAccount(const QString& accountNumber) {
    std::lock_guard lock(Hedges().Lock);
    return Hedges().Numbers.contains(accountNumber);
}

QString ClientPage::Handling(const ManagePosition& position) {
    if (position.IsCoverageLeg || IsHedgeAccount(position.AccountNumber))
        return HedgeLegWord();
    return BookWord(position.BookType);
}

QString ClientPage::Handling(const ManageDeal& deal) {
    if (deal.Status == u"VOIDED")
        return QStringLiteral("VOIDED");
    if (IsHedgeAccount(deal.AccountNumber))
        return HedgeLegWord();
    return BookWord(deal.BookType);
}

}  // namespace ondel::backoffice
