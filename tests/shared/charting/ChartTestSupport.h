/*
 * Makes UTC timestamps and candle rows for chart tests, and prints a Candle readably in failed
 * assertions.
 */
#pragma once

#include "shared/api/records/CandleRow.h"

#include <QDateTime>
#include <QList>

namespace ondel::charting::test {

inline qint64 Utc(int y, int mo, int d, int h = 0, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC).toMSecsSinceEpoch();
}

// The initializer takes updated before v, the reverse of the parameter order; both are integers,
// so a mix-up would still compile.
inline api::CandleRow Row(qint64 start, double o, double h, double l, double c, qint64 v = 1, qint64 updated = 0) {
    return {start, o, h, l, c, updated, v};
}

// A non-flat row around a price.
inline api::CandleRow Bar(qint64 start, double p = 1.1, qint64 v = 10) { return Row(start, p, p + 0.001, p - 0.001, p, v); }

}  // namespace ondel::charting::test

#include "shared/charting/Candle.h"

#include <ostream>

namespace ondel::charting {
// GoogleTest finds PrintTo through the argument's namespace, so it stays beside Candle.
inline void PrintTo(const Candle& k, std::ostream* os) {
    *os << "Candle(" << k.O << ", " << k.H << ", " << k.L << ", " << k.C << ", " << k.V << ")";
}
}  // namespace ondel::charting
