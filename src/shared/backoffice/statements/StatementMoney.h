#pragma once

#include "shared/core/ExactDecimal.h"

#include <QString>

#include <optional>

namespace ondel::backoffice {

// Money of the statements, held exactly: server texts and record numbers become exact decimals before they are
// added, so that totals match the cells to the cent.
class StatementMoney {
public:
    // A server amount text; 0 when it does not read (as the period summary reads it).
    static core::ExactDecimal Of(const QString& text);
    // A record's number as the decimal it stands for (0.1 stays 0.1); 0 for NaN and infinities.
    static core::ExactDecimal Of(double value);
    // "#,##0.00" with the true minus; a value that rounds to zero shows "0.00" without a sign.
    static QString M(const core::ExactDecimal& value);
    static QString M(double value) { return M(Of(value)); }
    // "0.00" with the ASCII minus, no grouping (CSV cells and workbook texts).
    static QString Plain(const core::ExactDecimal& value);
    // "up" above 0.004, "dn" below −0.004, else "".
    static QString Tone(const core::ExactDecimal& value);
};

}  // namespace ondel::backoffice
