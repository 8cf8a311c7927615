#include "shared/backoffice/records/StopLevelInput.h"

#include "shared/backoffice/records/BoFields.h"
#include "shared/core/Decimal.h"
#include "shared/trading/numbers/NumberText.h"

namespace ondel::backoffice {

std::optional<int> StopLevelInput::TryParse(const QString& text) {
    const QString t = trading::NumberText::NormalizeGrouping(text.trimmed());
    if (t.isEmpty())
        return 0;
    const auto v = bo::DigitsInt32(t);
    if (!v || *v > Max)
        return std::nullopt;
    return v;
}

std::optional<int> StopLevelInput::Of(const io::JsonElement& symbol) {
    if (!symbol.IsObject())
        return std::nullopt;
    return bo::WholeInt32(symbol[u"stopLevel"]);
}

QString StopLevelInput::Cell(std::optional<int> level) {
    if (!level)
        return {};
    return core::Decimal::Format(double(*level), u"#,0");
}

}  // namespace ondel::backoffice
