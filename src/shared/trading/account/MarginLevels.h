#pragma once
#include "shared/io/Json.h"

#include <QString>

namespace ondel::trading {

enum class MarginZone { Ok = 0, MarginCall = 1, StopOut = 2 };

// Margin-call and stop-out levels: reading, zone, tone and wording.
class MarginLevels {
public:
    // A level of the account answer; 0 (not set) when missing, not finite or not above 0.
    static double Level(const io::JsonElement& answer, QStringView key);
    // A level exactly at a threshold is inside it; stop-out is checked first.
    static MarginZone Zone(bool hasLevel, double level, double marginCallLevel, double stopOutLevel);
    static QString LevelTone(bool hasLevel, double level, double marginCallLevel, double stopOutLevel);
    static QString BannerText(MarginZone zone);
    // "0.##" followed by "%"; empty when not above 0.
    static QString LevelText(double level);
};

}  // namespace ondel::trading
