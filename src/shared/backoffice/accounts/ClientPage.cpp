#include "shared/backoffice/accounts/ClientPage.h"

#include <QHash>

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

std::pair<QString, QString> ClientPage::LedgerType(const QString& type, double amount) {
    const QString t = type.toUpper();
    const QString up = QStringLiteral("up"), dn = QStringLiteral("dn"), plain = QStringLiteral("t2");
    if (t.isEmpty())
        return {QString(), plain};
    static const QHash<QString, std::pair<QString, QString>> fixed{
        {QStringLiteral("DEPOSIT"), {QStringLiteral("Deposit"), QStringLiteral("up")}},
        {QStringLiteral("WITHDRAWAL"), {QStringLiteral("Withdrawal"), QStringLiteral("dn")}},
        {QStringLiteral("COMMISSION"), {QStringLiteral("Commission"), QStringLiteral("t2")}},
        {QStringLiteral("SWAP"), {QStringLiteral("Swap"), QStringLiteral("t2")}},
        {QStringLiteral("CREDIT_IN"), {QStringLiteral("Credit added"), QStringLiteral("up")}},
        {QStringLiteral("CREDIT"), {QStringLiteral("Credit used"), QStringLiteral("dn")}},
        {QStringLiteral("CREDIT_OUT"), {QStringLiteral("Credit removed"), QStringLiteral("dn")}},
        {QStringLiteral("TRANSFER_IN"), {QStringLiteral("Transfer in"), QStringLiteral("up")}},
        {QStringLiteral("TRANSFER_OUT"), {QStringLiteral("Transfer out"), QStringLiteral("dn")}},
        {QStringLiteral("NEGATIVE_BALANCE_PROTECTION"), {QStringLiteral("Negative balance protection"), QStringLiteral("t2")}},
    };
    if (const auto it = fixed.constFind(t); it != fixed.cend())
        return *it;
    if (t == u"TRADE_PNL")
        return {QStringLiteral("Closed P/L"), amount >= 0 ? up : dn};
    if (t == u"ADJUSTMENT")
        return amount >= 0 ? std::pair{QStringLiteral("Funds added"), up} : std::pair{QStringLiteral("Funds deducted"), dn};
    QString words = t.left(1) + t.mid(1).toLower();
    return {words.replace(u'_', u' '), plain};
}

}  // namespace ondel::backoffice
