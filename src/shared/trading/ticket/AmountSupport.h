#pragma once
#include "shared/io/Json.h"

#include <QHash>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <atomic>

namespace ondel::trading {

// Whether money-amount stop-loss and take-profit can be used: proven once the server shows amount
// fields, and refused per account when the server says they are not available there.
class AmountSupport : public QObject {
    Q_OBJECT
public:
    static inline const QString TerminalScope = QStringLiteral("me");
    static inline const QString DefaultReason = QStringLiteral("Amount take profit / stop loss is not available for this account yet");

    static AmountSupport& Shared();

    bool Proven() const { return _proven.load(); }
    // A row carrying "slAmount" or "tpAmount" (even null) proves support.
    void NoteRow(const io::JsonElement& row);
    // Remembers an "AMOUNT_SLTP_NOT_AVAILABLE" refusal for the account key.
    void NoteRefusal(const QString& accountKey, const QString& answer);
    // Why amounts cannot be used for the account key; empty when they can.
    QString UnavailableReason(const QString& accountKey) const;
    // Forgets the refusal of the account key, so that it does not carry over to the next account signed in under it.
    void Forget(const QString& accountKey);

signals:
    void Changed();

private:
    AmountSupport() = default;
    std::atomic<bool> _proven{false};
    mutable QReadWriteLock _gate;
    QHash<QString, QString> _reasons;
};

// The journal line of an order that the server refused.
class ServerRefusalLine {
public:
    static QString Format(const QString& side, double lots, const QString& symbol, const QString& orderType, const QString& priceText,
                          const QString& code, const QString& reason);
};

}  // namespace ondel::trading
