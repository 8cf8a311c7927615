/*
 * Builds the window's fixed lists and derives its composite texts. Both constructors end in the
 * same setup, after which the chart is reached only through one surface pointer. Symbol changes
 * are pushed to the chart as a subtitle while it is live; going live pushes the current one. The
 * other derived texts are computed on each read, so they depend on the change signals being sent.
 */
#include "app/viewmodels/MainViewModel.h"

#include "shared/client/StatusLine.h"
#include "shared/client/StatusTones.h"

#include "shared/trading/schedule/MarketSchedule.h"

namespace ondel::app {

namespace {

const QString Separator = QStringLiteral(" \u00B7 ");

}  // namespace

MainViewModel::MainViewModel(const BrandFacts& brand, const QDateTime& nowUtc, QObject* parent)
    : QObject(parent), _brand(brand), _brandName(brand.Name.toUpper()),
      _ownChart(std::make_unique<ChartPanelViewModel>(_ticket)) {
    _chart = _ownChart.get();
    Init(nowUtc);
}

// The surface is borrowed: it must outlive this model, which keeps only its address.
MainViewModel::MainViewModel(ChartPanelSurface& chart, const BrandFacts& brand, const QDateTime& nowUtc, QObject* parent)
    : QObject(parent), _chart(&chart), _brand(brand), _brandName(brand.Name.toUpper()) {
    Init(nowUtc);
}

// Runs once per object, since a second call would append the rows again and double the connection.
void MainViewModel::Init(const QDateTime& nowUtc) {
    static const std::pair<const char*, const char*> keys[] = {
        {"F1", "HELP"},     {"F2", "WATCH"},   {"F3", "CHART"},     {"F4", "TICKET"}, {"F5", "POSITIONS"}, {"F6", "CALENDAR"},
        {"F7", "ACCOUNT"},  {"F8", "ALERTS"},  {"F9", "NEW ORDER"}, {"F11", "LAYOUT"}, {"F12", "SETTINGS"}};
    for (const auto& [key, label] : keys)
        _fkeys.Append({QString::fromLatin1(key), QString::fromLatin1(label)});
    // The pointer is read when the signal arrives, so the zone reaches whichever surface the
    // constructor chose.
    connect(&_account, &AccountViewModel::ZoneChanged, this, [this](int zone) { _chart->SetMarginZone(zone); });
    for (const KeyRow& row : SessionRowsAt(nowUtc))
        _sessionRows.Append(row);
}

QList<KeyRow> MainViewModel::SessionRowsAt(const QDateTime& nowUtc) {
    QList<KeyRow> rows;
    for (const auto& session : trading::SessionClock::Sessions()) {
        const QString text = trading::SessionClock::Describe(session, nowUtc);
        // Only the exact text "OPEN" gets the bright tone.
        rows.append({session.Name, text, text == QLatin1String("OPEN") ? QStringLiteral("ok") : QStringLiteral("dim")});
    }
    return rows;
}

// The chart must already hold the new flag, because the badge getters ask it again while these
// signals run.
void MainViewModel::OnIsLiveChangedCore(bool isLive) {
    emit IsLiveChanged();
    emit AccountBadgeChanged();
    emit AccountBadgeLiveChanged();
    emit AccountBadgeDemoChanged();
    if (isLive)
        _chart->SetChartSub(LiveChartSub());
    emit HeaderRowHeightChanged();
    emit MarketWatchTitleChanged();
    emit EcoHeaderShownChanged();
}

QString MainViewModel::LiveChartSub() const {
    return _chartSymbolDescription.isEmpty() ? _chartSymbol : _chartSymbol + Separator + _chartSymbolDescription;
}

// While not live the chart's subtitle is left alone; the new text is pushed when the live flag
// turns on.
void MainViewModel::AfterChartSymbolChanged() {
    if (_chart->IsLive())
        _chart->SetChartSub(LiveChartSub());
}

void MainViewModel::SetChartSymbol(const QString& v) {
    if (_chartSymbol == v)
        return;
    _chartSymbol = v;
    emit ChartHeaderTextChanged();
    AfterChartSymbolChanged();
    emit ChartSymbolChanged();
}

void MainViewModel::SetChartSymbolDescription(const QString& v) {
    if (_chartSymbolDescription == v)
        return;
    _chartSymbolDescription = v;
    emit ChartHeaderTextChanged();
    AfterChartSymbolChanged();
    emit ChartSymbolDescriptionChanged();
}

QString MainViewModel::AccountBadge() const { return _chart->IsLive() ? client::StatusTones::BadgeText(_accountMode) : QString(); }

QString MainViewModel::StatusBroker() const { return client::StatusLine::Compose(_connectionState, _brand.DisplayName).first; }

// The dot joins the two parts, so it is added only when a broker part stands before it.
QString MainViewModel::StatusTail() const {
    const auto [broker, tail] = client::StatusLine::Compose(_connectionState, _brand.DisplayName);
    return broker.isEmpty() ? tail : QStringLiteral("\u00B7 ") + tail;
}

bool MainViewModel::StatusBrokerIsBrand() const {
    const QString broker = StatusBroker();
    return !broker.isEmpty() && broker.compare(_brand.DisplayName, Qt::CaseInsensitive) == 0;
}

QString MainViewModel::HotkeyHint() const {
    if (_buyHotkey.isEmpty() && _sellHotkey.isEmpty())
        return QStringLiteral("set hotkey: 1, b, Ctrl+Shift+B\u2026");
    return _stmEnabled ? QStringLiteral("hotkeys: instant market orders with the SL / TP above") : QStringLiteral("hotkeys paused: switched off");
}

// Index 1 is BUY and 2 is SELL; any other value falls back to ALL.
QString MainViewModel::SmartScope() const {
    return _stmDirectionIndex == 1 ? QStringLiteral("BUY") : _stmDirectionIndex == 2 ? QStringLiteral("SELL") : QStringLiteral("ALL");
}

QString MainViewModel::ChartHeaderText() const {
    return _chartSymbolDescription.isEmpty() ? _chartSymbol : _chartSymbol + QStringLiteral("  ") + _chartSymbolDescription;
}

// "Ann Marie Lee" gives "AL", "trader" gives "TR" and "42fx" gives "4"; a blank name gives
// nothing.
QString MainViewModel::UserInitials() const {
    const QStringList pieces = _userName.split(u' ', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return {};
    if (pieces.size() == 1) {
        const QString& p = pieces.first();
        if (p.size() >= 2 && !p.at(0).isDigit())
            return p.left(2).toUpper();
        return p.left(1);
    }
    return (pieces.first().left(1) + pieces.last().left(1)).toUpper();
}

}  // namespace ondel::app
