/*
 * Turns a margin level and its two thresholds into a zone, and the zone into a tone name and a
 * banner text. Zone makes the decision; LevelTone goes through it, so colour and banner agree when
 * given the same inputs.
 */
#include "shared/trading/account/MarginLevels.h"

#include "shared/api/records/JsonExt.h"
#include "shared/core/Decimal.h"

#include <cmath>

namespace ondel::trading {

// Folds every unusable value into 0, which Zone reads as a threshold that is switched off.
double MarginLevels::Level(const io::JsonElement& answer, QStringView key) {
    const double v = api::JsonExt::GetDoubleOr(answer, key, 0);
    return std::isfinite(v) && v > 0 ? v : 0;
}

MarginZone MarginLevels::Zone(bool hasLevel, double level, double marginCallLevel, double stopOutLevel) {
    if (!hasLevel || !std::isfinite(level))
        return MarginZone::Ok;
    // With stop-out at 50 and margin call at 100, a level of 45 meets both tests; asking for the
    // margin call first would hide the stop-out.
    if (stopOutLevel > 0 && level <= stopOutLevel)
        return MarginZone::StopOut;
    if (marginCallLevel > 0 && level <= marginCallLevel)
        return MarginZone::MarginCall;
    return MarginZone::Ok;
}

QString MarginLevels::LevelTone(bool hasLevel, double level, double marginCallLevel, double stopOutLevel) {
    switch (Zone(hasLevel, level, marginCallLevel, stopOutLevel)) {
    case MarginZone::MarginCall: return QStringLiteral("warn");
    case MarginZone::StopOut: return QStringLiteral("down");
    case MarginZone::Ok: break;
    }
    return QStringLiteral("dim");
}

QString MarginLevels::BannerText(MarginZone zone) {
    switch (zone) {
    case MarginZone::MarginCall: return QStringLiteral("Margin call level reached");
    case MarginZone::StopOut: return QStringLiteral("Stop-out level reached");
    case MarginZone::Ok: break;
    }
    return QString();
}

QString MarginLevels::LevelText(double level) {
    // Written as a negation so that NaN also gives the empty text.
    if (!(level > 0))
        return QString();
    return Decimal::Format(level, u"0.##") + u'%';
}

}  // namespace ondel::trading
