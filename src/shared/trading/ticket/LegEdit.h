#pragma once
#include "shared/api/records/SlTpChange.h"
#include "shared/trading/ticket/SlTpValidation.h"

#include <QHash>
#include <QString>
#include <optional>
#include <utility>

namespace ondel::trading {

// The outcome of one stop-loss or take-profit box: the change to send, the price it gives, the text
// for the confirmation, or why it cannot be changed.
struct LegResult {
    std::optional<QString> Error;
    api::SlTpChange Change = api::SlTpChange::Keep;
    std::optional<double> Price;
    QString Part;

    bool Ok() const { return !Error.has_value(); }
    bool operator==(const LegResult&) const = default;
};

class LegEdit {
public:
    static LegResult Resolve(bool isSl, SlTpUnit unit, const QString& text, const QString& amountUnavailable,
                             const std::optional<QString>& currentAmount, std::optional<double> currentPrice, bool isBuy,
                             double referencePrice, int digits, const QString& currency);
};

// Whether a box still shows the server's value or holds the trader's own edit.
class EditableField {
public:
    static bool Same(const QString& a, const QString& b);
    static bool IsDirty(const QString& text, const QString& serverText);
    static QString Sync(const QString& text, const QString& lastServerText, const QString& newServerText);
};

// One in-place leg edit per position and leg in flight; none while the position's close waits.
class InlineLegGate {
public:
    static inline const QString ClosePendingNotice = QStringLiteral("close awaiting dealer");

    // None: nothing to send; empty: go ahead; otherwise the refusal.
    std::optional<QString> TryBegin(const QString& positionId, const QString& leg, const QString& newText,
                                    const QString& shownText, bool closePending);
    bool Done(const QString& positionId, const QString& leg);
    bool InFlight(const QString& positionId, const QString& leg) const;

private:
    QHash<std::pair<QString, QString>, QString> _sending;
};

// Width of the in-place price editor for the longest price it shows.
class EditorWidth {
public:
    static int Characters(int integerDigits, int decimals);
    static int IntegerDigits(double value);
    static double Width(int integerDigits, int decimals, double characterWidth, double padding);
};

}  // namespace ondel::trading
