#include "shared/backoffice/dealing/DeskToggle.h"

namespace ondel::backoffice {

QList<FlushedOrder> DeskToggle::ParseFlushed(const io::JsonElement& body) {
    QList<FlushedOrder> out;
    const io::JsonElement list = body.IsObject() ? body[u"flushed"] : io::JsonElement();
    if (!list.IsArray())
        return out;
    const auto text = [](const io::JsonElement& e, const char* key) {
        const io::JsonElement v = e[key];
        return v.IsString() ? v.String() : QString();
    };
    for (const io::JsonElement& e : list.Items())
        out.append({text(e, "orderId"), text(e, "accountNumber"), text(e, "status"), text(e, "reason")});
    return out;
}

}  // namespace ondel::backoffice
