/*
 * Tracks two independent facts: a process-wide flag that stays set once a row has shown an amount
 * field, and a refusal reason per account key. NoteRefusal stores a reason and Forget removes it;
 * neither touches the flag. The reasons are guarded by a lock, the flag is atomic.
 */
#include "shared/trading/ticket/AmountSupport.h"

#include "shared/trading/ticket/AmountSlTp.h"
#include "shared/core/Decimal.h"

namespace ondel::trading {

AmountSupport& AmountSupport::Shared() {
    static AmountSupport* instance = new AmountSupport();  // lives for the whole process
    return *instance;
}

void AmountSupport::NoteRow(const io::JsonElement& row) {
    if (_proven.load() || !row.IsObject())
        return;
    if (!row.Has(u"slAmount") && !row.Has(u"tpAmount"))
        return;
    // Of several threads arriving together, only the one that flips the flag emits the signal.
    if (!_proven.exchange(true))
        emit Changed();
}

void AmountSupport::NoteRefusal(const QString& accountKey, const QString& answer) {
    if (AmountSlTp::CodeOf(answer) != AmountSlTp::NotAvailableCode)
        return;
    const auto text = AmountSlTp::RefusalText(answer);
    {
        QWriteLocker lock(&_gate);
        _reasons.insert(accountKey, text ? *text : DefaultReason);
    }
    // Emitted after the lock is released, because a directly connected slot may call
    // UnavailableReason, which takes the same non-recursive lock.
    emit Changed();
}

QString AmountSupport::UnavailableReason(const QString& accountKey) const {
    QReadLocker lock(&_gate);
    return _reasons.value(accountKey);
}

void AmountSupport::Forget(const QString& accountKey) {
    bool removed = false;
    {
        QWriteLocker lock(&_gate);
        removed = _reasons.remove(accountKey) > 0;
    }
    if (removed)
        emit Changed();
}

QString ServerRefusalLine::Format(const QString& side, double lots, const QString& symbol, const QString& orderType, const QString& priceText,
                                  const QString& code, const QString& reason) {
    QString line = QStringLiteral("REJECTED \u00B7 ") + side + u' ' + Decimal::Format(lots, u"0.00") + u' ' + symbol + u' ' + orderType;
    if (!priceText.isEmpty())
        line += QStringLiteral(" @ ") + priceText;
    return line + QStringLiteral(" \u00B7 ") + code + QStringLiteral(" \u00B7 ") + reason;
}

}  // namespace ondel::trading
