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

}  // namespace ondel::backoffice
