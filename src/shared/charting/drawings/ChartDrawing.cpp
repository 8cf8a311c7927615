/*
 * Implements the parts of a drawing that take more than setting one field: edits of lists and
 * optional values, fallbacks for levels and timeframes, ids and the hash. Edits with
 * floating-point input check it first; lists are then wrapped in a shared pointer to const data
 * and handed to With. A refused edit returns an unchanged copy. The readers here treat a null list
 * and an empty one alike.
 */
#include "shared/charting/drawings/ChartDrawing.h"

#include "shared/charting/drawings/DrawingGeometry.h"
#include "shared/charting/drawings/Fibonacci.h"

#include <QHashFunctions>
#include <QUuid>

#include <algorithm>

namespace ondel::charting {

namespace {

bool AllFinite(const QList<double>& values) {
    return std::all_of(values.cbegin(), values.cend(), [](double v) { return std::isfinite(v); });
}

template <class T>
ChartDrawing::List<T> Share(std::optional<QList<T>> v) {
    // No value becomes a null pointer, an empty list a non-null one. Each call with a value
    // allocates anew, so setting equal contents again still makes the drawing compare unequal.
    return v ? std::make_shared<const QList<T>>(std::move(*v)) : nullptr;
}

}  // namespace

ChartDrawing::ChartDrawing(QString id, DrawingKind kind, qint64 t1, double y1, qint64 t2, double y2)
    : _id(std::move(id)), _kind(kind), _t1(t1), _y1(std::isfinite(y1) ? y1 : 0), _t2(t2),
      _y2(std::isfinite(y2) ? y2 : 0) {}

ChartDrawing ChartDrawing::New(DrawingKind kind, qint64 t1, double y1, qint64 t2, double y2) {
    return ChartDrawing(NewId(), kind, t1, y1, t2, y2);
}

// Id128 gives 32 digits without braces or dashes; the first 12 come before the UUID's version
// digit, so all of them are random.
QString ChartDrawing::NewId() { return QUuid::createUuid().toString(QUuid::Id128).left(12); }

const QList<double>& ChartDrawing::EffectiveLevels() const {
    // The returned reference can point into this drawing's own list, so it must not outlive the
    // last drawing that holds that list.
    if (_levels && !_levels->isEmpty())
        return *_levels;
    return _kind == DrawingKind::FibExtension ? DrawingGeometry::FibExtensionLevels() : Fibonacci::Levels();
}

std::optional<DrawingPoint> ChartDrawing::Third() const {
    if (_points && !_points->isEmpty())
        return _points->front();
    return std::nullopt;
}

bool ChartDrawing::VisibleOn(const QString& tf) const {
    if (!_tfs || _tfs->isEmpty())
        return true;
    return std::any_of(_tfs->cbegin(), _tfs->cend(),
                       [&tf](const QString& code) { return code.compare(tf, Qt::CaseInsensitive) == 0; });
}

ChartDrawing ChartDrawing::WithAnchors(qint64 t1, double y1, qint64 t2, double y2) const {
    ChartDrawing copy(*this);
    copy._t1 = t1;
    copy._t2 = t2;
    // Times are always taken, prices are checked one by one: (10, NaN, 20, 1.5) moves both times
    // and the second price but leaves _y1.
    if (std::isfinite(y1))
        copy._y1 = y1;
    if (std::isfinite(y2))
        copy._y2 = y2;
    return copy;
}

ChartDrawing ChartDrawing::WithLevels(std::optional<QList<double>> v) const {
    // One bad value refuses the whole list: {0.5, NaN} leaves the old levels, not {0.5}. No value
    // clears them.
    if (v && !AllFinite(*v))
        return *this;
    return With(&ChartDrawing::_levels, Share(std::move(v)));
}

ChartDrawing ChartDrawing::WithPoints(std::optional<QList<DrawingPoint>> v) const {
    if (v && !std::all_of(v->cbegin(), v->cend(), [](const DrawingPoint& p) { return std::isfinite(p.Y); }))
        return *this;
    return With(&ChartDrawing::_points, Share(std::move(v)));
}

ChartDrawing ChartDrawing::WithLots(std::optional<double> v) const {
    if (v && !std::isfinite(*v))
        return *this;
    return With(&ChartDrawing::_lots, v);
}

ChartDrawing ChartDrawing::WithTfs(std::optional<QStringList> v) const {
    return With(&ChartDrawing::_tfs, Share<QString>(std::move(v)));
}

ChartDrawing ChartDrawing::WithLevelColors(std::optional<QList<quint32>> v) const {
    return With(&ChartDrawing::_levelColors, Share(std::move(v)));
}

ChartDrawing ChartDrawing::WithLevelsOff(std::optional<QList<bool>> v) const {
    return With(&ChartDrawing::_levelsOff, Share(std::move(v)));
}

// Over the members that decide most inequalities; equal drawings always agree on them.
size_t qHash(const ChartDrawing& d, size_t seed) {
    return qHashMulti(seed, d.Id(), int(d.Kind()), d.T1(), d.T2(), d.Y1(), d.Y2(), d.Color(),
                      d.Levels().get(), d.Points().get());
}

}  // namespace ondel::charting
