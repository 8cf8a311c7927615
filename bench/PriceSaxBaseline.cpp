// Built with the plain Release options (see CMakeLists.txt): no precompiled headers, nothing of the project's.
#include "PriceSax.h"

#include <rapidjson/memorystream.h>

namespace ondel::bench {

void SaxBaseline::Read(const char* utf8, size_t size) {
    FlatTick tick;
    TickHandler handler;
    handler.Tick = &tick;
    rapidjson::MemoryStream stream(utf8, size);
    _reader.Parse<rapidjson::kParseValidateEncodingFlag>(stream, handler);
    _flat[tick.Symbol] = std::move(tick);
}

}  // namespace ondel::bench
