/*
 * Splits one journal message into display parts through the shared log helpers and picks its time
 * format by day.
 */
#include "app/viewmodels/LogRowViewModel.h"

#include "shared/core/DisplayTime.h"
#include "shared/trading/journal/LogSource.h"
#include "shared/trading/journal/LogText.h"

namespace ondel::app {

using core::DisplayTime;

QString LogRowViewModel::Shown() const { return trading::LogText::WithoutTiming(Message); }
QString LogRowViewModel::ExecText() const { return trading::LogText::TimingOf(Message); }
QString LogRowViewModel::SourceText() const { return trading::LogSource::Label(Source, Message); }

// Unparsable text is returned unchanged. Both moments are converted before their dates are
// compared: two hours ahead of UTC, 22:30 UTC yesterday counts as today.
QString LogRowViewModel::TimeTextAt(const QDateTime& nowUtc) const {
    const auto t = DisplayTime::ParseUtc(Time);
    if (!t)
        return Time;
    const QDateTime shown = DisplayTime::Of(*t);
    const bool today = shown.date() == DisplayTime::Of(nowUtc).date();
    return DisplayTime::Format(shown, today ? QStringLiteral("HH:mm:ss") : QStringLiteral("dd MMM HH:mm:ss"));
}

}  // namespace ondel::app
