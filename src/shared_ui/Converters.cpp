#include "shared_ui/Converters.h"

#include "shared/trading/market/CalendarView.h"
#include "shared/trading/ticket/PreTradeGate.h"
#include "shared_ui/LiveBrushes.h"

#include <QLocale>
#include <QStringList>

namespace ondel::ui {
namespace {

LiveBrush* Brush(const QString& key, LiveBrush* fallback = nullptr) {
    auto* live = qobject_cast<LiveBrush*>(LiveBrushes::Get(key, fallback));
    return live ? live : LiveBrushes::Grey();
}
LiveBrush* Brush(const char* key, LiveBrush* fallback = nullptr) { return Brush(QString::fromLatin1(key), fallback); }

bool IsBool(const QVariant& v) { return v.typeId() == QMetaType::Bool; }
bool IsTrue(const QVariant& v) { return IsBool(v) && v.toBool(); }
bool IsText(const QVariant& v) { return v.typeId() == QMetaType::QString; }

bool NamesMatch(const QVariant& value, const QVariant& parameter) {
    return IsText(value) && IsText(parameter) && value.toString() == parameter.toString();
}

std::optional<double> Number(const QString& text) {
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

}  // namespace

LiveBrush* Converters::boolToUpDownBrush(const QVariant& value) const {
    if (!IsBool(value))
        return Brush("BrushTxt");
    return Brush(value.toBool() ? "BrushUp" : "BrushDown");
}

LiveBrush* Converters::colorKeyToBrush(const QVariant& value) const {
    static const QHash<QString, const char*> keys = {
        {"ok", "BrushOk"},       {"up", "BrushUp"},         {"buy", "BrushBuy"},       {"dim", "BrushDim"},
        {"mut", "BrushMut"},     {"pup", "BrushPriceUp"},   {"down", "BrushDown"},     {"sell", "BrushSell"},
        {"warn", "BrushWarn"},   {"amber", "BrushAmber"},   {"pdown", "BrushPriceDown"}, {"stale", "BrushStale"},
    };
    const char* key = IsText(value) ? keys.value(value.toString(), "BrushTxt") : "BrushTxt";
    return Brush(key);
}

QObject* Converters::boolToResource(const QVariant& value, const QString& parameter) const {
    const QStringList parts = parameter.split(QLatin1Char(','));
    if (parts.size() < 2)
        return LiveBrushes::Grey();
    const QString key = (IsTrue(value) ? parts[0] : parts[1]).trimmed();
    if (key == QLatin1String("Transparent"))
        return LiveBrushes::Transparent();
    return LiveBrushes::Get(key);
}

LiveBrush* Converters::impactToBrush(const QVariant& value) const {
    const QString text = IsText(value) ? value.toString() : QString();
    if (text == QLatin1String("HIGH"))
        return Brush("BrushDown");
    if (text == QLatin1String("MED"))
        return Brush("BrushAmber");
    return Brush("BrushMut");
}

LiveBrush* Converters::impactToBadgeBrush(const QVariant& value) const {
    return Brush(trading::CalendarView::BadgeToken(IsText(value) ? value.toString() : QString()));
}

LiveBrush* Converters::buySellBrush(const QVariant& value) const { return Brush(IsTrue(value) ? "BrushBuy" : "BrushSell"); }

QString Converters::buySellText(const QVariant& value) const {
    return IsTrue(value) ? QStringLiteral("BUY") : QStringLiteral("SELL");
}

LiveBrush* Converters::boolToUpAmberBrush(const QVariant& value) const {
    return Brush(IsTrue(value) ? "BrushOk" : "BrushAmber");
}

LiveBrush* Converters::tfActiveBg(const QVariant& value, const QVariant& parameter) const {
    return NamesMatch(value, parameter) ? Brush("BrushP2", LiveBrushes::Transparent()) : LiveBrushes::Transparent();
}

LiveBrush* Converters::timeframeChipBg(const QVariant& value, const QVariant& parameter) const {
    return NamesMatch(value, parameter) ? Brush("BrushAccentFill", LiveBrushes::Transparent())
                                        : LiveBrushes::Transparent();
}

LiveBrush* Converters::timeframeChipFg(const QVariant& value, const QVariant& parameter) const {
    return Brush(NamesMatch(value, parameter) ? "BrushOnAccent" : "BrushMut");
}

LiveBrush* Converters::tfActiveFg(const QVariant& value, const QVariant& parameter) const {
    return Brush(NamesMatch(value, parameter) ? "BrushAmber" : "BrushMut");
}

LiveBrush* Converters::tabActiveFg(const QVariant& value, const QVariant& parameter) const {
    return Brush(NamesMatch(value, parameter) ? "BrushTabActive" : "BrushMut");
}

double Converters::boolToThickness(const QVariant& value, const QString& parameter) const {
    const QStringList parts = parameter.split(QLatin1Char(','));
    const QString part = IsTrue(value) ? parts.value(0) : parts.value(1);
    return Number(part).value_or(0);
}

QString Converters::boolToText(const QVariant& value, const QVariant& parameter) const {
    const QString text = parameter.isValid() && !parameter.isNull() ? parameter.toString() : QStringLiteral(",");
    const QStringList parts = text.split(QLatin1Char(','));
    return IsTrue(value) ? parts.value(0) : parts.value(1);
}

double Converters::boolToDim(const QVariant& value) const { return IsTrue(value) ? 1.0 : 0.4; }

double Converters::boolToOpacity(const QVariant& value, const QVariant& parameter) const {
    if (IsTrue(value))
        return 1.0;
    if (!parameter.isValid() || parameter.isNull())
        return 0.45;
    return Number(parameter.toString()).value_or(0.45);
}

QString Converters::stripNotice(const QVariant& value) const {
    return trading::PreTradeGate::StripNotice(IsText(value) ? value.toString() : QString());
}

bool Converters::stripNoticeShown(const QVariant& value) const { return !stripNotice(value).isEmpty(); }

bool Converters::marginBlock(const QVariant& value) const {
    return IsText(value) && trading::PreTradeGate::IsMarginRefusal(value.toString());
}

LiveBrush* Converters::stringEqualsBrush(const QVariant& value, const QVariant& parameter) const {
    const auto text = [](const QVariant& v) { return v.isValid() && !v.isNull() ? std::optional(v.toString()) : std::nullopt; };
    return Brush(text(value) == text(parameter) ? "BrushAmber" : "BrushMut");
}

}  // namespace ondel::ui
