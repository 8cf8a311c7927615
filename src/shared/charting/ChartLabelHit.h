#pragma once

#include "shared/charting/ChartHit.h"
#include "shared/charting/ChartLineInteraction.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

namespace ondel::charting {

// What a drawn label stands for: positions, a price line, or a price band to bring into view.
struct ChartLabelTarget {
    QStringList PositionIds;
    bool IsBuy = false;
    std::optional<ChartLineInteraction::Line> Line;
    std::optional<std::pair<double, double>> Reveal;

    static ChartLabelTarget ForPositions(const QStringList& ids, bool isBuy) { return {ids, isBuy, std::nullopt, std::nullopt}; }
    static ChartLabelTarget ForLine(const ChartLineInteraction::Line& line) { return {{}, false, line, std::nullopt}; }
    static ChartLabelTarget ForReveal(double lo, double hi) { return {{}, false, std::nullopt, std::make_pair(lo, hi)}; }
    // Several labels shown as one: their positions, each once; without any, the first present member.
    static std::optional<ChartLabelTarget> Merge(const QList<std::optional<ChartLabelTarget>>& members);
    bool operator==(const ChartLabelTarget&) const = default;
};

// One drawn label's rectangle, its target and its pressable parts; rebuilt by the renderer every frame.
struct ChartLabelHit {
    ChartHit::Rect Rect;
    ChartLabelTarget Target;
    std::optional<ChartHit::Rect> CloseRect;
    std::optional<QList<std::pair<bool, ChartHit::Rect>>> LegButtons;   // true: the stop-loss button
    bool operator==(const ChartLabelHit&) const = default;
};

enum class TagPressKind { None = 0, Close = 1, Select = 2 };

class ChartTagPress {
public:
    // The close mark's width plus 6 px each side, over the tag's 19 px band.
    static ChartHit::Rect CrossRect(double textLeft, double textWidth, double crossWidth, double baseline) {
        return {textLeft + textWidth - crossWidth - 6, baseline - 13, crossWidth + 12, 19};
    }
    static TagPressKind Resolve(const ChartLabelHit& hit, double x, double y);
};

// The positions under a point: tags from the top-most down, then lines nearest first.
class ChartOverlap {
public:
    static QStringList PositionsAt(double x, double y, const QList<ChartLabelHit>& tags,
                                   const QList<std::pair<QStringList, double>>& lines, double plotRight);
};

enum class ChartPointer { Arrow = 0, Cross = 1, Hand = 2, Resize = 3 };

class ChartPointers {
public:
    static ChartPointer For(bool selectedLineResize, bool overClickable, bool overAxis, bool overPlot);
};

// Two small rules of pointer handling.
class PointerGuard {
public:
    // A move ends a drag whose release was missed.
    static bool MoveEndsDrag(bool leftButtonDown, bool anyDragActive) { return anyDragActive && !leftButtonDown; }
    static bool FinalClickReleases(bool toolCompleted) { return toolCompleted; }
};

}  // namespace ondel::charting
