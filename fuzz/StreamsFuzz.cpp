// Feeds arbitrary bytes to the price-stream and trading-stream message readers: none may crash, hang,
// leak or convert a number out of range, and the price stream's own reader must read as the document does.
#include "shared/api/PriceTickEvent.h"
#include "shared/api/TradingEvent.h"
#include "shared/io/Json.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace ondel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));
    const io::JsonElement root = io::ParseJson(text);
    const api::PriceMessage fromDocument = api::PriceMessageReader::FromDocument(root);
    if (fromDocument.Type == api::PriceMessage::Kind::Tick) {
        const api::PriceTickEvent tick{fromDocument.Symbol, fromDocument.Bid, fromDocument.Ask, 0, fromDocument.TickMs,
                                       fromDocument.Bars, false};
        (void)tick.ToString();
        if (tick.Bars)
            for (const api::BrokerBar& bar : *tick.Bars)
                (void)tick.BarFor(bar.Tf, bar.StartMs);
    }
    // The price stream's own reader must agree with the document reader on every input.
    static api::PriceMessageReader reader;
    if (!(reader.Read(text) == fromDocument))
        std::abort();
    if (const auto event = api::TradingEvent::Read(text, 1)) {
        (void)event->ToString();
        (void)event->Text(u"position_id");
    }
    return 0;
}
