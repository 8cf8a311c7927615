#include "shared/charting/ChartVisualSettings.h"

#include "shared/charting/ChartColor.h"
#include "shared/charting/ChartVisJson.h"

namespace ondel::charting {

quint32 ChartVisualSettings::ParseArgb(const QString& text, quint32 fallback) {
    // Exactly "#" and the digits: no blanks, no missing "#" (ChartInk is the lenient reader).
    if ((text.size() != 7 && text.size() != 9) || !text.startsWith(u'#') || text.trimmed().size() != text.size())
        return fallback;
    const auto argb = ChartInk::Parse(text);
    return argb ? *argb : fallback;
}

ChartVisualSettings ChartVisualSettings::FromJson(const io::JsonElement& document, QStringList* skipped) {
    return ChartVisJson::Read(document, skipped);
}

}  // namespace ondel::charting
