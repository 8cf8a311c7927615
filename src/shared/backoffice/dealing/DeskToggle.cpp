/*
 * Turns a dealing-desk switch into the words staff see. ParseFlushed reads the affected orders out
 * of the server's JSON and AutoFillMessage counts and names them; UnreadState stands apart and
 * words a desk mode that could not be read.
 */
#include "shared/backoffice/dealing/DeskToggle.h"

#include <QStringList>

namespace ondel::backoffice {

QList<FlushedOrder> DeskToggle::ParseFlushed(const io::JsonElement& body) {
    QList<FlushedOrder> out;
    const io::JsonElement list = body.IsObject() ? body[u"flushed"] : io::JsonElement();
    if (!list.IsArray())
        return out;
    // A field that is not a string reads as empty, so the order stays in the list and is still
    // counted.
    const auto text = [](const io::JsonElement& e, const char* key) {
        const io::JsonElement v = e[key];
        return v.IsString() ? v.String() : QString();
    };
    for (const io::JsonElement& e : list.Items())
        out.append({text(e, "orderId"), text(e, "accountNumber"), text(e, "status"), text(e, "reason")});
    return out;
}

std::pair<QString, bool> DeskToggle::AutoFillMessage(const QList<FlushedOrder>& flushed) {
    if (flushed.isEmpty())
        return {QStringLiteral("auto-fill on \u00B7 no orders were waiting"), true};
    int filled = 0;
    QList<FlushedOrder> skipped;
    for (const FlushedOrder& o : flushed) {
        // Only the exact word "filled" counts; an empty or unfamiliar status lands among the
        // skipped and turns the result's flag false.
        if (o.Status == u"filled")
            ++filled;
        else
            skipped.append(o);
    }
    QString text = QStringLiteral("auto-fill on \u00B7 ") + QString::number(filled) +
                   (filled == 1 ? QStringLiteral(" queued order") : QStringLiteral(" queued orders")) + QStringLiteral(" filled");
    if (!skipped.isEmpty()) {
        QStringList named;
        // Three names at most keep the line short: five skipped orders read "5 skipped: a; b; c
        // (+2 more)".
        for (qsizetype i = 0; i < skipped.size() && i < 3; ++i) {
            const FlushedOrder& o = skipped[i];
            named << (o.AccountNumber.isEmpty() ? o.OrderId : o.AccountNumber) + u' ' +
                         (o.Reason.isEmpty() ? QStringLiteral("not filled") : o.Reason);
        }
        text += QStringLiteral(", ") + QString::number(skipped.size()) + QStringLiteral(" skipped: ") + named.join(QStringLiteral("; "));
        if (skipped.size() > 3)
            text += QStringLiteral(" (+") + QString::number(skipped.size() - 3) + QStringLiteral(" more)");
    }
    return {text, skipped.isEmpty()};
}

std::optional<QString> DeskToggle::UnreadState(std::optional<bool> dealerOn, int failStatus) {
    if (dealerOn)
        return std::nullopt;
    // 403 is HTTP's Forbidden, so missing rights read differently from a failed request.
    return failStatus == 403 ? QStringLiteral("NO ACCESS") : QStringLiteral("UNKNOWN");
}

}  // namespace ondel::backoffice
