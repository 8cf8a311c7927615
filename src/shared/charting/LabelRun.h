#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace ondel::charting {

// The colour of a run of label text; the renderer maps each tone to a theme colour.
enum class RunTone : qint32 { Text = 0, Buy = 1, Sell = 2, Profit = 3, Loss = 4 };

// A styled run of label text; a label is a list of runs drawn on one line.
struct LabelRun {
    QString Text;
    RunTone Tone = RunTone::Text;

    static LabelRun Plain(const QString& text) { return {text, RunTone::Text}; }
    bool operator==(const LabelRun&) const = default;
};

// Building and joining runs.
class LabelRuns {
public:
    // Adjacent runs of one tone merge; an empty text adds nothing.
    static void Add(QList<LabelRun>& runs, const QString& text, RunTone tone);
    static QString Join(const QList<LabelRun>& runs);
    static RunTone Side(bool isBuy) { return isBuy ? RunTone::Buy : RunTone::Sell; }
    // By the value as shown with two decimals, so −0.004 is neutral.
    static RunTone Pnl(std::optional<double> pnl);
};

}  // namespace ondel::charting
