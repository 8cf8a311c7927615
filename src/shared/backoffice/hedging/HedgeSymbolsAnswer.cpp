#include "shared/backoffice/hedging/HedgeSymbolsAnswer.h"

#include "shared/backoffice/hedging/CoverageBook.h"
#include "shared/backoffice/records/BoFields.h"

#include <QLocale>

#include <cmath>

namespace ondel::backoffice {

using io::JsonElement;

std::optional<QString> HedgeSymbolsAnswer::PriceText(const JsonElement& e, QStringView name) {
    const JsonElement price = e.Get(name);
    if (price.IsString())
        return price.String();
    if (const auto d = price.IsNumber() ? price.Double() : std::nullopt)
        return QString::number(*d, 'g', QLocale::FloatingPointShortest);
    return std::nullopt;
}

HedgeSymbolsAnswer HedgeSymbolsAnswer::FromJson(const JsonElement& root) {
    HedgeSymbolsAnswer a;
    a.LegsCreated = BookJson::GetIntOrLocal(root, u"legsCreated");
    a.Failed = BookJson::GetIntOrLocal(root, u"failed");
    a.Results = bo::ItemsOf<HedgeSymbolResult>(root.IsObject() ? root.Get(u"results") : JsonElement(), [](const JsonElement& item) {
        HedgeSymbolResult r;
        r.Symbol = BookJson::GetStringOrLocal(item, u"symbol");
        r.Side = BookJson::GetStringOrLocal(item, u"side");
        r.Clients = BookJson::GetIntOrLocal(item, u"clients");
        r.Lots = BookJson::GetDoubleOrLocal(item, u"lots");
        const JsonElement ticket = item.Get(u"legTicket");
        if (const auto d = ticket.IsNumber() ? ticket.Double() : std::nullopt; d && std::abs(*d) < 9.2e18)
            r.LegTicket = ticket.Int64() ? *ticket.Int64() : qint64(std::trunc(*d));
        r.Price = PriceText(item, u"price");
        if (item.Get(u"error").IsString())
            r.Error = item.Get(u"error").String();
        return r;
    });
    return a;
}

}  // namespace ondel::backoffice
