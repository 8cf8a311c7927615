#pragma once

#include "shared/charting/ChartVisualSettings.h"
#include "shared/io/Json.h"

#include <QByteArray>
#include <QStringList>

namespace ondel::charting {

// The chart settings document: which keys, their kinds, their order, and the reserved local names.
class ChartVisJson {
public:
    // Document keys in the order they are written.
    static const QStringList& Keys();
    // Names of the local members; such keys are dropped on reading.
    static bool IsReserved(const QString& key);

    static ChartVisualSettings Read(const io::JsonElement& document, QStringList* skipped = nullptr);
    static QByteArray Write(const ChartVisualSettings& settings);
};

}  // namespace ondel::charting
