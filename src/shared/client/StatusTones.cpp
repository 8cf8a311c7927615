/*
 * Maps an account mode to a tone and a badge text, and a tone to a brush key, ignoring case and
 * outer spaces in the mode.
 */
#include "shared/client/StatusTones.h"

namespace ondel::client {

StatusTone StatusTones::ForAccountMode(const QString& mode) {
    const QString m = mode.trimmed().toUpper();
    return m == u"LIVE" ? StatusTone::Positive : m == u"DEMO" ? StatusTone::Info : StatusTone::Neutral;
}

QString StatusTones::BrushKey(StatusTone tone) {
    switch (tone) {
    case StatusTone::Positive: return QStringLiteral("BrushOk");
    case StatusTone::Info: return QStringLiteral("BrushBlue");
    case StatusTone::Warning: return QStringLiteral("BrushWarn");
    case StatusTone::Negative: return QStringLiteral("BrushDown");
    default: return QStringLiteral("BrushMut");
    }
}

QString StatusTones::BadgeText(const QString& mode) {
    const QString m = mode.trimmed().toUpper();
    // An unknown mode gives an empty badge, alongside its Neutral tone; " demo " gives "DEMO".
    return m == u"LIVE" || m == u"DEMO" ? m : QString();
}

}  // namespace ondel::client
