/*
 * Turns one set of account figures into the texts, colours, gauge and warnings of the account
 * panel. Set compares the new figures with the last ones shown and formats again mainly what
 * differs; SetStale and StartConnecting forget those last figures, so the next Set writes the
 * whole panel. The stale state lies over the live colours and tone, which are kept underneath for
 * its end. The command bar borrows the finished texts through EquityText and LevelPercentText
 * instead of formatting the same numbers again.
 */
#include "app/viewmodels/AccountViewModel.h"

#include "shared/core/NumberFormat.h"
#include "shared/trading/account/AccountPanelText.h"
#include "shared/trading/account/MarginLevels.h"

#include <algorithm>
#include <utility>

namespace ondel::app {

using core::NumberFormat;
using trading::AccountPanelText;
using trading::MarginLevels;

namespace {

QString Money(double v) { return NumberFormat::Unsigned(v, 2, true); }

}  // namespace

AccountViewModel::AccountViewModel(QObject* parent) : QObject(parent) {
    // The order is a contract: Set writes rows by fixed index, and the same index picks the colour
    // and unit in AccountPanelText. A new or moved label needs all of these changed together.
    for (const char* label : {"BALANCE", "EQUITY", "OPEN P/L", "MARGIN USED", "FREE MARGIN", "DAY P/L", "WEEK P/L", "CREDIT"})
        _rows.Append(std::make_shared<AccRowViewModel>(QString::fromLatin1(label)));
    // Credit stays hidden until Set meets a credit other than 0.
    _rows.Raw(7)->SetShown(false);
}

void AccountViewModel::Set(const Figures& f) {
    Set(_currency, f.Currency, &AccountViewModel::CurrencyChanged);
    Set(_headerRight, _staleText, &AccountViewModel::HeaderRightChanged);
    // Stores the new figures and hands back the previous ones in one step. The result is empty on
    // the first call and after a reset, and each test below then counts as changed.
    const std::optional<Figures> shown = std::exchange(_shown, f);
    if (!shown || shown->Balance != f.Balance) {
        Row(0)->Set(Money(f.Balance), AccountPanelText::RowColorKey(0, f.Balance));
        Row(0)->SetNote(QString());
    }
    if (!shown || shown->Credit != f.Credit) {
        Row(7)->Set(Money(f.Credit), QStringLiteral("default"));
        Row(7)->SetShown(f.Credit != 0);
    }
    // This also gives a unit to the two period rows; the currency test further down runs for the
    // same change and takes it away again where a period has no value.
    if (!shown || shown->Currency != f.Currency)
        for (int i = 0; i < _rows.Count(); ++i)
            Row(i)->SetUnit(AccountPanelText::RowUnit(i, f.Currency));
    // Must be remade whenever _shown is replaced, because EquityText returns it on the strength of
    // _shown's equity.
    _equityText = Money(f.Equity);
    Row(1)->Set(_equityText, AccountPanelText::RowColorKey(1, f.Equity));
    Row(2)->Set(Money(f.OpenPnl), AccountPanelText::RowColorKey(2, f.OpenPnl));
    Row(3)->Set(Money(f.MarginUsed), AccountPanelText::RowColorKey(3, f.MarginUsed));
    Row(4)->Set(Money(f.FreeMargin), AccountPanelText::RowColorKey(4, f.FreeMargin));
    // A missing period figure leaves the row blank instead of showing 0.00, which would read as a
    // real result.
    const auto period = [&](int index, const std::optional<double>& value) {
        if (value)
            Row(index)->Set(Money(*value), f.PeriodsStale ? QStringLiteral("stale") : AccountPanelText::RowColorKey(index, *value));
        else
            Row(index)->Set(QString(), QString());
    };
    if (!shown || shown->DayPnl != f.DayPnl || shown->WeekPnl != f.WeekPnl || shown->PeriodsStale != f.PeriodsStale ||
        shown->Currency != f.Currency) {
        period(5, f.DayPnl);
        period(6, f.WeekPnl);
        Row(5)->SetUnit(f.DayPnl ? AccountPanelText::RowUnit(5, f.Currency) : QString());
        Row(6)->SetUnit(f.WeekPnl ? AccountPanelText::RowUnit(6, f.Currency) : QString());
    }
    // The share of equity tied up as margin: 250 used of 1000 equity gives 0.25, and 1500 of 1000
    // is held at 1. Zero or negative equity gives an empty gauge and avoids the division.
    Set(_gaugeFraction, f.MarginUsed > 0 && f.Equity > 0 ? std::clamp(f.MarginUsed / f.Equity, 0.0, 1.0) : 0.0,
        &AccountViewModel::GaugeFractionChanged);
    // The gauge's texts show the level to the whole percent: a level that shows alike keeps them.
    if (!shown || shown->HasMarginLevel != f.HasMarginLevel || shown->MarginCallLevel != f.MarginCallLevel || !f.HasMarginLevel ||
        !AccountPanelText::SameWholePercent(shown->MarginLevel, f.MarginLevel)) {
        _levelPercent = f.HasMarginLevel ? AccountPanelText::LevelPercent(f.MarginLevel) : QString();
        // May lag behind _shown's level, as the text is kept while later levels round to the same
        // percent. LevelPercentText therefore checks both numbers.
        _levelPercentFor = f.MarginLevel;
        const auto [left, right] = AccountPanelText::Gauge(_levelPercent, f.MarginCallLevel);
        Set(_gaugeLeft, left, &AccountViewModel::GaugeLeftChanged);
        Set(_gaugeRight, right, &AccountViewModel::GaugeRightChanged);
    }
    // An unknown margin call level counts as 0 from here on, while the gauge text above still
    // receives the optional itself.
    const double call = f.MarginCallLevel.value_or(0);
    // Remembered apart from the displayed tone, so that SetStale(false) can restore it without new
    // figures.
    _liveLevelTone = MarginLevels::LevelTone(f.HasMarginLevel, f.MarginLevel, call, f.StopOutLevel);
    Set(_levelTone, _stale ? QStringLiteral("stale") : _liveLevelTone, &AccountViewModel::LevelToneChanged);
    if (!shown || shown->MarginCallLevel != f.MarginCallLevel || shown->StopOutLevel != f.StopOutLevel) {
        Set(_marginCallText, MarginLevels::LevelText(call), &AccountViewModel::MarginCallTextChanged);
        Set(_stopOutText, MarginLevels::LevelText(f.StopOutLevel), &AccountViewModel::StopOutTextChanged);
    }
    // Zone 1 is the margin call and zone 2 the stop-out; 0 leaves both alert texts empty. One
    // value drives the gauge, the alerts and the signal, so they can't disagree.
    const int zone = static_cast<int>(MarginLevels::Zone(f.HasMarginLevel, f.MarginLevel, call, f.StopOutLevel));
    SetZone(zone);
    Set(_gaugeWarn, zone != 0, &AccountViewModel::GaugeWarnChanged);
    Set(_stopOutWarn, zone == 2, &AccountViewModel::StopOutWarnChanged);
    QString alert;
    if (zone == 1) {
        alert = QStringLiteral("Margin level at or below the Margin call level (") + MarginLevels::LevelText(call) + u')';
        // The stop-out level is added as a further hint just when one is set above 0.
        if (f.StopOutLevel > 0)
            alert += QStringLiteral(" \u00B7 Stop-out level ") + MarginLevels::LevelText(f.StopOutLevel);
    } else if (zone == 2) {
        alert = QStringLiteral("Margin level at or below the Stop-out level (") + MarginLevels::LevelText(f.StopOutLevel) +
                QStringLiteral("): positions are closed automatically");
    }
    Set(_gaugeAlert, alert, &AccountViewModel::GaugeAlertChanged);
    Set(_headerAlert,
        zone == 1   ? QStringLiteral("Margin call level reached")
        : zone == 2 ? QStringLiteral("Stop-out level reached")
                    : QString(),
        &AccountViewModel::HeaderAlertChanged);
}

// Falls back to formatting when the panel shows nothing yet or another equity, so the caller gets
// a text in either case.
QString AccountViewModel::EquityText(double equity) const {
    // Equal doubles give equal texts: the bar need not format the same figure a second time.
    return _shown && _shown->Equity == equity ? _equityText : Money(equity);
}

// Null tells the caller to format the level itself. Both the asked level and the one the text was
// made for must lie above 0.5 and below 1e300.
QString AccountViewModel::LevelPercentText(double level) const {
    // Above one half a level rounds to a whole of at least 1, where the bar's "#,##0" pattern and the gauge's
    // shape write the same digits; the gauge's text, made for a level that shows as this one, is the bar's.
    if (!_shown || !_shown->HasMarginLevel || _shown->MarginLevel != level || _levelPercent.isNull())
        return QString();
    const auto positive = [](double x) { return x > 0.5 && x < 1e300; };
    return positive(level) && positive(_levelPercentFor) ? _levelPercent : QString();
}

void AccountViewModel::SetZone(int zone) {
    _zone = zone;
    // Raised on every report, so that a banner that missed one catches up.
    emit ZoneChanged(zone);
}

void AccountViewModel::SetStale(bool stale, const QString& notice) {
    _stale = stale;
    // Dropping the last figures makes the next Set rewrite rows it would otherwise skip as
    // unchanged.
    _shown.reset();
    _staleText = stale ? notice : QString();
    Set(_headerRight, _staleText, &AccountViewModel::HeaderRightChanged);
    // Starts at 1 because the balance row is not marked stale.
    for (int i = 1; i < _rows.Count(); ++i)
        Row(i)->SetStale(stale);
    Set(_levelTone, stale ? QStringLiteral("stale") : _liveLevelTone, &AccountViewModel::LevelToneChanged);
}

// Puts the panel in its waiting state. Forgetting the figures first also stops the command bar
// from reusing texts of the earlier account state, and makes the next Set replace each
// "connecting…".
void AccountViewModel::StartConnecting() {
    _shown.reset();
    for (int i = 0; i < _rows.Count(); ++i) {
        AccRowViewModel* r = Row(i);
        r->SetUnit(QString());
        r->SetNote(QString());
        r->SetValue(QStringLiteral("connecting\u2026"));
        // Dim becomes the live colour too, so a row that is stale now turns dim, not back to its
        // old colour, when the stale mark is lifted.
        r->SetLiveColorKey(QStringLiteral("dim"));
        r->SetColorKey(r->Stale() ? QStringLiteral("stale") : QStringLiteral("dim"));
    }
    Set(_gaugeFraction, 0.0, &AccountViewModel::GaugeFractionChanged);
    Set(_gaugeWarn, false, &AccountViewModel::GaugeWarnChanged);
    Set(_stopOutWarn, false, &AccountViewModel::StopOutWarnChanged);
    Set(_gaugeAlert, QString(), &AccountViewModel::GaugeAlertChanged);
    Set(_headerAlert, QString(), &AccountViewModel::HeaderAlertChanged);
    // Tells listeners that no warning stands while there are no figures.
    SetZone(0);
    Set(_levelTone, QStringLiteral("dim"), &AccountViewModel::LevelToneChanged);
    Set(_gaugeRight, QString(), &AccountViewModel::GaugeRightChanged);
    Set(_gaugeLeft, QString(), &AccountViewModel::GaugeLeftChanged);
}

}  // namespace ondel::app
