/*
 * Backs one row in a list of chart indicators: its name and description, its on/off switch, its
 * parameters and whether a search finds it. The texts are computed from the indicator kind on each
 * call, while the switch, configuration and list flags are stored and announce changes by signal.
 * Setting a value here only stores it and emits; acting on the switch is left to whoever listens.
 */
#include "app/viewmodels/StudyToggleViewModel.h"

#include "shared/charting/Indicators.h"
#include "shared/core/Decimal.h"

#include <QStringList>

namespace ondel::app {

// Without a saved configuration the row starts from the kind's default parameters, so _config is
// filled even while the study is off.
StudyToggleViewModel::StudyToggleViewModel(charting::IndicatorKind kind, bool isOn,
                                           std::optional<charting::ActiveIndicator> config, QObject* parent)
    : QObject(parent), _kind(kind),
      _config(config ? std::move(*config) : charting::ActiveIndicator(kind, charting::Indicators::DefaultParams(kind))),
      _isOn(isOn) {}

QString StudyToggleViewModel::Name() const { return charting::Indicators::Name(_kind); }

QString StudyToggleViewModel::Kind2() const {
    return charting::Indicators::IsOverlay(_kind) ? QStringLiteral("overlay") : QStringLiteral("pane");
}

QString StudyToggleViewModel::DescriptionOf(charting::IndicatorKind kind) {
    using K = charting::IndicatorKind;
    // The switch has no default case, so a compiler can warn when a new kind lacks a description.
    // A value outside the listed kinds falls through to the empty text below.
    switch (kind) {
    case K::MA: return QStringLiteral("Simple moving average");
    case K::EMA: return QStringLiteral("Exponential moving average");
    case K::BOLL: return QStringLiteral("Bollinger bands");
    case K::SAR: return QStringLiteral("Parabolic stop and reverse");
    case K::RSI: return QStringLiteral("Relative strength index");
    case K::MACD: return QStringLiteral("Moving average convergence divergence");
    case K::KDJ: return QStringLiteral("Stochastic K, D and J lines");
    case K::ATR: return QStringLiteral("Average true range");
    case K::CCI: return QStringLiteral("Commodity channel index");
    case K::WR: return QStringLiteral("Williams %R");
    case K::VOL: return QStringLiteral("Volume per candle, along the bottom of the price chart");
    }
    return {};
}

QString StudyToggleViewModel::Description() const { return DescriptionOf(_kind); }

QString StudyToggleViewModel::ParamsHint() const {
    const auto defaults = charting::Indicators::DefaultParams(_kind);
    QStringList parts;
    for (const auto& [key, label] : charting::Indicators::ParamFields(_kind)) {
        if (charting::Indicators::IsLevelKey(key))
            continue;
        // Reads the defaults, not _config, so the hint stays the same after the user changes the
        // parameters. A field without a default is left out.
        const auto value = defaults ? defaults->Get(key) : std::nullopt;
        if (!value)
            continue;
        // At most two decimals and no trailing zeros: a field labelled Period with 14 gives
        // \"period 14\", and 2.5 stays \"2.5\".
        parts << label.toLower() + u' ' + core::Decimal::Format(*value, u"0.##");
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString StudyToggleViewModel::SubLine() const {
    const QString hint = ParamsHint();
    return hint.isEmpty() ? Description() : Description() + QStringLiteral(" \u00B7 ") + hint;
}

void StudyToggleViewModel::SetConfig(const charting::ActiveIndicator& config) {
    _config = config;
    // Emitted without comparing, so setting an equal configuration still notifies listeners.
    emit ConfigChanged();
}

void StudyToggleViewModel::SetShown(bool v) {
    // The exchange stores the new value and returns the old one, so the signal goes out only on a
    // real change and after the field is updated.
    if (std::exchange(_shown, v) != v)
        emit ShownChanged();
}

void StudyToggleViewModel::SetFiltering(bool v) {
    if (std::exchange(_filtering, v) != v)
        emit FilteringChanged();
}

void StudyToggleViewModel::SetIsOn(bool v) {
    // An equal value emits nothing, which stops a two-way bound switch from echoing. Otherwise
    // listeners of both signals already see the new state.
    if (_isOn == v)
        return;
    _isOn = v;
    emit Changed();
    emit IsOnChanged();
}

bool StudyToggleViewModel::Matches(const QString& query) const {
    // An empty query keeps each row. Otherwise a part of the name or description is enough:
    // \"average\" finds MA, EMA, MACD and ATR through their descriptions.
    return query.isEmpty() || Name().contains(query, Qt::CaseInsensitive) ||
           Description().contains(query, Qt::CaseInsensitive);
}

}  // namespace ondel::app
