/*
 * Works out what lies under a point on the chart and what a press or hover there means. Tag and
 * line geometry comes in as arguments and no state is kept, so an answer is as fresh as the
 * rectangles passed in. Ids are gathered in order of first sight and each is kept once, in merged
 * labels as well as under the pointer.
 */
#include "shared/charting/ChartLabelHit.h"

#include <algorithm>
#include <numeric>

namespace ondel::charting {

std::optional<ChartLabelTarget> ChartLabelTarget::Merge(const QList<std::optional<ChartLabelTarget>>& members) {
    const ChartLabelTarget* first = nullptr;
    const ChartLabelTarget* firstWithIds = nullptr;
    QStringList ids;
    for (const auto& m : members) {
        if (!m)
            continue;
        if (!first)
            first = &*m;
        if (!m->PositionIds.isEmpty() && !firstWithIds)
            firstWithIds = &*m;
        for (const QString& id : m->PositionIds)
            if (!ids.contains(id))
                ids << id;
    }
    if (!first)
        return std::nullopt;
    if (ids.isEmpty())
        return *first;
    // Some member had ids, so firstWithIds is set here. It decides the side for the whole label,
    // even if later members differ: a buy with A and a sell with A and B give A, B as a buy. Line
    // and reveal targets are dropped.
    return ForPositions(ids, firstWithIds->IsBuy);
}

TagPressKind ChartTagPress::Resolve(const ChartLabelHit& hit, double x, double y) {
    if (hit.Target.PositionIds.isEmpty())
        return TagPressKind::None;
    if (hit.CloseRect && hit.CloseRect->Contains(x, y))
        return TagPressKind::Close;
    return TagPressKind::Select;
}

QStringList ChartOverlap::PositionsAt(double x, double y, const QList<ChartLabelHit>& tags,
                                      const QList<std::pair<QStringList, double>>& lines, double plotRight) {
    QStringList ids;
    const auto add = [&](const QStringList& more) {
        for (const QString& id : more)
            if (!ids.contains(id))
                ids << id;
    };
    for (qsizetype i = tags.size() - 1; i >= 0; --i)
        if (!tags[i].Target.PositionIds.isEmpty() && tags[i].Rect.Contains(x, y))
            add(tags[i].Target.PositionIds);
    // Lines count only left of plotRight, while tags are tested at any x.
    if (x < plotRight) {
        QList<int> near;
        for (int i = 0; i < lines.size(); ++i)
            if (std::abs(y - lines[i].second) <= ChartHit::LineTolPx)
                near << i;
        // The stable sort keeps lines at equal distance in the order they were passed.
        std::stable_sort(near.begin(), near.end(), [&](int a, int b) {
            return std::abs(y - lines[a].second) < std::abs(y - lines[b].second);
        });
        for (int i : std::as_const(near))
            add(lines[i].first);
    }
    return ids;
}

// The order of the tests is the priority: a selected line that can be resized wins over something
// clickable at the same point.
ChartPointer ChartPointers::For(bool selectedLineResize, bool overClickable, bool overAxis, bool overPlot) {
    if (selectedLineResize)
        return ChartPointer::Resize;
    if (overClickable)
        return ChartPointer::Hand;
    if (overAxis)
        return ChartPointer::Resize;
    if (overPlot)
        return ChartPointer::Cross;
    return ChartPointer::Arrow;
}

}  // namespace ondel::charting
