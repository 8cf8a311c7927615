#pragma once

// What the staff money tests start from: the money buttons, the framework's money names, and the staff suite.
#include "MoneyButtons.h"

namespace ondel::test {

using backoffice::MoneyDecisions;
using backoffice::MoneyOnce;
using backoffice::MoneyRun;
using Kind = MoneyRun::Kind;

class MoneySuite : public StaffSuite {
protected:
    static core::ExactDecimal Exact(const char* text) { return *core::ExactDecimal::Parse(QString::fromLatin1(text)); }
};

}  // namespace ondel::test
