// The price messages' baseline reader: RapidJSON's event reader into a flat struct, numbers converted as
// they come.
#pragma once

#include <rapidjson/reader.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace ondel::bench {

struct FlatBar {
    std::string Tf;
    int64_t T = 0;
    double O = 0, H = 0, L = 0;
    int64_t V = 0;
};
struct FlatTick {
    std::string Symbol;
    double Bid = 0, Ask = 0;
    int64_t TickMs = 0;
    std::vector<FlatBar> Bars;
};

struct TickHandler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TickHandler> {
    FlatTick* Tick = nullptr;
    int Depth = 0;
    bool InBars = false;
    std::string Name;

    bool Number(double v) {
        if (Depth == 1) {
            if (Name == "bid") Tick->Bid = v;
            else if (Name == "ask") Tick->Ask = v;
            else if (Name == "tick_ms") Tick->TickMs = int64_t(v);
        } else if (InBars && Depth == 3 && !Tick->Bars.empty()) {
            FlatBar& b = Tick->Bars.back();
            if (Name == "t") b.T = int64_t(v);
            else if (Name == "o") b.O = v;
            else if (Name == "h") b.H = v;
            else if (Name == "l") b.L = v;
            else if (Name == "v") b.V = int64_t(v);
        }
        return true;
    }
    bool Default() { return true; }
    bool Int(int v) { return Number(v); }
    bool Uint(unsigned v) { return Number(v); }
    bool Int64(int64_t v) { return Number(double(v)); }
    bool Uint64(uint64_t v) { return Number(double(v)); }
    bool Double(double v) { return Number(v); }
    bool String(const char* s, rapidjson::SizeType n, bool) {
        if (Depth == 1 && Name == "symbol")
            Tick->Symbol.assign(s, n);
        else if (InBars && Depth == 3 && Name == "tf" && !Tick->Bars.empty())
            Tick->Bars.back().Tf.assign(s, n);
        return true;
    }
    bool Key(const char* s, rapidjson::SizeType n, bool) {
        Name.assign(s, n);
        return true;
    }
    bool StartObject() {
        ++Depth;
        if (InBars && Depth == 3)
            Tick->Bars.emplace_back();
        return true;
    }
    bool EndObject(rapidjson::SizeType) { --Depth; return true; }
    bool StartArray() {
        ++Depth;
        if (Depth == 2 && Name == "bars")
            InBars = true;
        return true;
    }
    bool EndArray(rapidjson::SizeType) {
        if (Depth == 2)
            InBars = false;
        --Depth;
        return true;
    }
};

// The price stream's baseline: each message read by the event reader into a flat record, kept in a map by
// symbol. Its one file (PriceSaxBaseline.cpp) is built as a plain Release program builds it, apart from the
// project's options, so that the baseline is the code a compiler makes of it on its own.
class SaxBaseline {
public:
    void Read(const char* utf8, size_t size);
    size_t Symbols() const { return _flat.size(); }

private:
    rapidjson::Reader _reader;
    std::unordered_map<std::string, FlatTick> _flat;
};

}  // namespace ondel::bench
