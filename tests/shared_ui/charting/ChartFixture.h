/*
 * Supplies a synthetic hourly candle model, a frame input built over it, and a host logic that
 * hands out that input and records what comes back. Times count from one fixed UTC midnight, so
 * neither bars nor countdown depend on the real clock. The input only points at its model, so a
 * test must keep the model alive for as long as the frame is in use.
 */
#pragma once

#include "shared/charting/ChartModel.h"
#include "shared/theme/Palette.h"
#include "shared_ui/charting/ChartFrameInput.h"
#include "shared_ui/charting/ChartHostItem.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>

#include <cmath>
#include <memory>

namespace ondel::chartui::test {

inline qint64 Hour0() { return QDateTime(QDate(2026, 3, 2), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch(); }

// A chart model of n hourly candles waving around `price`.
inline std::unique_ptr<charting::ChartModel> MakeModel(int n, double price = 1.1, int digits = 5) {
    auto m = std::make_unique<charting::ChartModel>();
    m->Symbol = QStringLiteral("EURUSD");
    m->Tf = QStringLiteral("H1");
    m->Digits = digits;
    auto candles = std::make_shared<QList<charting::Candle>>();
    auto starts = std::make_shared<QList<qint64>>();
    const double unit = price * 0.002;
    for (int i = 0; i < n; ++i) {
        const double o = price + unit * std::sin(i * 0.21);
        // The close takes the next bar's phase, so each bar opens exactly where the one before it
        // closed.
        const double c = price + unit * std::sin((i + 1) * 0.21);
        // Wicks reach 0.3 unit past the body: at price 1.1 a unit is 0.0022, so 0.00066. Volume
        // cycles from 100 to 740 every 17 bars.
        candles->append({o, std::max(o, c) + unit * 0.3, std::min(o, c) - unit * 0.3, c, 100.0 + (i % 17) * 40});
        starts->append(Hour0() + qint64(i) * 3600000);
    }
    m->Candles = candles;
    m->BucketStarts = starts;
    m->RecomputeEma();
    return m;
}

// The frame a control would hand over for a model: the latest bars in view, the dark theme.
inline ChartFrameInput MakeInput(const charting::ChartModel& m, double width = 800, double pitch = 7) {
    ChartFrameInput in;
    in.Model = &m;
    in.FrameVersion = 1;
    in.StaticDirty = true;
    in.Viewport.PitchPx = pitch;
    in.Viewport.ResetToLatest(int(m.Candles->size()), width, 0);
    in.Palette = theme::Palette::Dark();
    // Twenty minutes before the last bar ends: with 300 bars, 299 h 40 min after the first start.
    in.NowMs = Hour0() + qint64(m.Candles->size()) * 3600000 - 1200000;
    in.ShowCountdown = true;
    return in;
}

// The chart control's side as a test sees it: hands over a frame kept by the test, counts answers and input.
class TestLogic : public ChartHostLogic {
public:
    ChartFrameInput Frame;
    int Taken = 0;
    int Painted = 0;
    ChartFrameOutputPtr LastOutput;
    QList<ChartPointerInput> Pointers;
    QList<ChartKeyInput> Keys;
    QSizeF Size;

    ChartFrameInput TakeFrame(QSizeF size, bool) override {
        ++Taken;
        Size = size;
        ChartFrameInput copy = Frame;
        // Cleared only after the copy, so one take carries the static rebuild and later ones don't
        // until a resize or the test sets it again.
        Frame.StaticDirty = false;
        return copy;
    }
    void FramePainted(const ChartFrameOutputPtr& out) override {
        ++Painted;
        LastOutput = out;
    }
    bool OnPointer(const ChartPointerInput& input) override {
        Pointers.append(input);
        return true;
    }
    bool OnKey(const ChartKeyInput& input) override {
        Keys.append(input);
        return true;
    }
    void OnResized(QSizeF size) override {
        Size = size;
        Frame.StaticDirty = true;
        ++Frame.FrameVersion;
    }
};

}  // namespace ondel::chartui::test
