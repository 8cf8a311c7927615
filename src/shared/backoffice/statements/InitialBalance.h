#pragma once

#include "shared/backoffice/money/FundsHistory.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

namespace ondel::backoffice {

// The money booked as an account's starting balance, told apart from ordinary adjustments.
class InitialBalance {
public:
    // The note beginnings of a starting-balance booking (shared with the terminal's history).
    static const QStringList& Notes();
    // A completed "ADJUSTMENT" whose note begins with one of the notes, in any letter case.
    static bool Is(const FundsHistoryRow& row);
    // The starting-balance amounts booked from start to end, both included; rows whose time does not read are
    // left out.
    static double In(const QList<FundsHistoryRow>& rows, const QDateTime& start, const QDateTime& end);
};

}  // namespace ondel::backoffice
