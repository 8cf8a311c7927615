#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::backoffice {

// A symbol of a client account as the back office lists it; the lot terms are texts as the server sent them.
struct BrokerSymbol {
    QString SymbolId;
    QString SymbolName;
    int Digits = 5;
    QString MinLot;
    QString MaxLot;
    QString LotStep;
    bool Enabled = true;
    std::optional<int> StopLevel;
    QString ContractSize;

    bool operator==(const BrokerSymbol&) const = default;
};

// A client's trading account as the back office sees it.
struct ManageAccount {
    QString Id;
    QString AccountNumber;
    QString FullName;
    QString Currency;
    double Balance = 0;
    int Leverage = 0;

    bool operator==(const ManageAccount&) const = default;
};

}  // namespace ondel::backoffice
