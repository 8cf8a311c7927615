/*
 * Creates indicators for a chart and turns their parameters into text. CreateNew starts from the
 * default parameters of a kind, then picks a period and a colour in view of the indicators already
 * present, while WithDefaults leaves the style at its defaults. Both go through the constructor
 * that draws a fresh Id. Label and LegendLabel share ParamTexts, so they show the same values in
 * the same order and differ in punctuation and in when they name the source.
 */
#include "shared/charting/ActiveIndicator.h"

#include "shared/charting/Indicators.h"
#include "shared/core/Decimal.h"

#include <QLocale>
#include <QUuid>

namespace ondel::charting {

const std::array<quint32, 10> ActiveIndicator::Palette = {0xFFF5A623, 0xFF5B9CFF, 0xFF3DCC7E, 0xFFFF4C5B, 0xFFB388FF,
                                                          0xFF26C6DA, 0xFFFF9A4D, 0xFFFFFFFF, 0xFFE91E63, 0xFF9CCC65};
// Order of preference, not of size: CreateNew takes the first entry that is still free.
const std::array<int, 10> ActiveIndicator::NextPeriods = {9, 20, 50, 100, 200, 14, 21, 30, 5, 10};

namespace {
QString ParamText(double v) { return core::Decimal::Format(v, u"0.##"); }

// Level keys are left out of the text. A missing map or key gives "?", so the other values keep
// their places.
QStringList ParamTexts(const ActiveIndicator& a) {
    QStringList out;
    for (const auto& [key, label] : Indicators::ParamFields(a.Kind)) {
        if (Indicators::IsLevelKey(key))
            continue;
        const auto v = a.Params ? a.Params->Get(key) : std::nullopt;
        out << (v ? ParamText(*v) : QStringLiteral("?"));
    }
    return out;
}
}  // namespace

ActiveIndicator::ActiveIndicator(IndicatorKind kind, IndicatorParamsPtr params)
    : Kind(kind), Params(std::move(params)), Id(NewId()) {}

QString ActiveIndicator::NewId() { return QUuid::createUuid().toString(QUuid::Id128).left(10); }

ActiveIndicator ActiveIndicator::WithDefaults(IndicatorKind kind) { return {kind, Indicators::DefaultParams(kind)}; }

ActiveIndicator ActiveIndicator::CreateNew(IndicatorKind kind, const QList<ActiveIndicator>& existing) {
    IndicatorParamsPtr params = Indicators::DefaultParams(kind);
    if (kind == IndicatorKind::MA || kind == IndicatorKind::EMA) {
        // MA and EMA are counted apart: with an MA at 9 and another at 20 the next MA gets 50,
        // while the first EMA still gets 9. When all ten periods are taken the default period
        // stays.
        for (int period : NextPeriods) {
            bool used = false;
            for (const ActiveIndicator& e : existing)
                if (e.Kind == kind && e.Params && e.Params->Get("period") == std::optional<double>(period))
                    used = true;
            if (!used) {
                params->Set("period", period);
                break;
            }
        }
    }
    ActiveIndicator a(kind, params);
    // The colour follows the number of existing indicators, so the eleventh starts the palette
    // again. The 10 must match the palette's length.
    a.Style = IndicatorStyle(QStringLiteral("close"), Palette[size_t(existing.size() % 10)], 0, 0);
    return a;
}

QString ActiveIndicator::Label() const {
    const QString joined = ParamTexts(*this).join(u',');
    const QString& src = Style.Source;
    const QString suffix = (src.isEmpty() || src == u"close") ? QString() : u' ' + src;
    const QString name = Indicators::Name(Kind);
    return joined.isEmpty() ? name + suffix : name + u'(' + joined + u')' + suffix;
}

QString ActiveIndicator::LegendLabel() const {
    QString text = (Indicators::Name(Kind) + u' ' + ParamTexts(*this).join(u' '));
    // A kind without shown parameters leaves the joining space at the end; it must go before the
    // source is added, or two spaces would follow the name.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    if (Indicators::UsesSource(Kind))
        text += u' ' + (Style.Source.isEmpty() ? QStringLiteral("close") : Style.Source);
    return text;
}

bool ActiveIndicator::IsOverlay() const { return Indicators::IsOverlay(Kind); }

}  // namespace ondel::charting
