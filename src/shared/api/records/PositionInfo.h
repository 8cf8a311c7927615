#pragma once

#include "shared/io/Json.h"

#include <QString>

#include <optional>

namespace ondel::api {

namespace fields {
class TextPack;
}

// One open position as the server reports it. A missing or mistyped member keeps its default.
struct PositionInfo {
    QString Id;
    QString Symbol;
    bool IsBuy = false;
    double Volume = 0;
    double OpenPrice = 0;
    std::optional<double> SlPrice;
    std::optional<double> TpPrice;
    double ContractSize = 0;
    int Digits = 5;
    double Swap = 0;
    QString OpenedAt;                    // the server's time text
    qint64 Ticket = 0;
    bool ClosedByAdmin = false;
    double Commission = 0;
    QString Source;
    QString ClosePendingOrderId;
    std::optional<QString> SlAmount;     // decimal text exactly as sent
    std::optional<QString> TpAmount;
    double ClosePendingVolume = 0;
    QString ClosePendingStatus;
    std::optional<double> ClosePendingRequote;

    QString TicketLabel() const;
    QString SourceText() const { return DescribeSource(Source); }
    bool ClosePending() const { return !ClosePendingOrderId.isEmpty(); }
    // "BUY 0.50 EURUSD @ " and the caller's price text (volume with two decimals, more for finer lots).
    QString Describe(const QString& priceText) const;

    bool operator==(const PositionInfo&) const = default;

    static PositionInfo FromJson(const io::JsonElement& row);
    // FromJson into a fresh record in place (a list's new last item).
    static void ReadInto(const io::JsonElement& row, PositionInfo& into);

    // A money amount as decimal text: a non-empty string, or a number's text as written; none otherwise.
    // Every call first hands the row to the amount-support sink.
    static std::optional<QString> AmountOf(const io::JsonElement& row, QStringView key);
    // The same for the member's value met in a walk over the row.
    static std::optional<QString> AmountOf(const io::JsonElement& row, const io::JsonValue& value);
    // AmountOf into a record's own texts: target is set now, its text at the pack's Finish.
    static void AmountInto(const io::JsonElement& row, const io::JsonValue& value, std::optional<QString>& target,
                           fields::TextPack& texts);
    // The user wording of an order's origin code.
    static QString DescribeSource(const QString& code);

    // Told of every row whose amounts are read, so that whoever tracks server support for money-amount
    // levels can see "slAmount"/"tpAmount"; set once at start, called on whichever thread reads.
    using AmountRowSink = void (*)(const io::JsonElement& row);
    static void SetAmountRowSink(AmountRowSink sink);
};

}  // namespace ondel::api
