#pragma once

#include "shared/io/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::api {

// Reads the refusal code of one refused row (the trade-error wording owns the codes).
using RowRefusalCode = QString (*)(const io::JsonElement& row);

// The server's answer for one position of a bulk stop-loss/take-profit change. Levels stay the server's text.
struct BulkModifyRow {
    QString PositionId;
    bool Ok = false;
    QString Error;
    std::optional<QString> SlPrice;
    std::optional<QString> TpPrice;
    QString RefusalCode;    // empty when Ok, never empty otherwise
    QString AmountText;     // the server's own wording of a money-amount refusal
    std::optional<QString> SlAmount;
    std::optional<QString> TpAmount;

    bool operator==(const BulkModifyRow&) const = default;

    // Without a code reader a refused row reads "REJECTED".
    static BulkModifyRow FromJson(const io::JsonElement& row, RowRefusalCode codeOf = nullptr);
    // The wording of a money-amount refusal: for a known "amountCode", the first non-empty of "message",
    // "amountMessage" and "error", cut to 300 characters; nothing otherwise.
    static std::optional<QString> AmountRefusalText(const io::JsonElement& row);
};

// The whole answer of a bulk stop-loss/take-profit change.
struct BulkModifyResult {
    int Requested = 0;      // the number of rows when the server does not say
    int Modified = 0;
    int Failed = 0;
    QList<BulkModifyRow> Rows;

    bool operator==(const BulkModifyResult&) const = default;

    static BulkModifyResult FromJson(const io::JsonElement& answer, RowRefusalCode codeOf = nullptr);
};

}  // namespace ondel::api
