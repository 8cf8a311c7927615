/*
 * Keeps a drawing as a value whose public interface changes it only by making a new one.
 * Single-field edits go through With, which copies the object and sets the field through a member
 * pointer; plain doubles pass WithFinite first. Lists sit behind shared pointers, so copying a
 * drawing does not copy their elements. DrawingsJson is a friend and can write the fields
 * directly, so it has to keep the finite rule itself. A DrawingList is mutable and shared by
 * pointer, and an edit shows there only once the new drawing is stored in it.
 */
#pragma once

#include "shared/charting/drawings/DrawingKind.h"
#include "shared/charting/drawings/DrawingLineStyle.h"
#include "shared/charting/drawings/DrawingPoint.h"
#include "shared/io/Json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace ondel::charting {

class DrawingsJson;

// One object a trader drew, in chart coordinates, with its whole style. Immutable: an edit is a copy made by a
// `With…` call. No member ever holds a NaN or an infinity: a `With…` (or the constructor) given one keeps the
// previous value. Lists are shared between copies and never changed; equality compares them by identity.
// Members this program does not know, read from a file or the server, travel along unchanged.
class ChartDrawing {
public:
    // Null stands for no list. The elements are const, so several drawings can hold one list and
    // none can alter it through this type.
    template <class T>
    using List = std::shared_ptr<const QList<T>>;
    using Members = QList<std::pair<QString, io::JsonElement>>;

    // An empty id and kind Unknown, with the field defaults below.
    ChartDrawing() = default;
    // The other fields keep the defaults below. A non-finite price has no previous value to fall
    // back on and becomes 0.
    ChartDrawing(QString id, DrawingKind kind, qint64 t1, double y1, qint64 t2, double y2);
    // A fresh id, every other member as for a new drawing.
    static ChartDrawing New(DrawingKind kind, qint64 t1, double y1, qint64 t2, double y2);
    // The first 12 hexadecimal digits of a random UUID.
    static QString NewId();

    const QString& Id() const { return _id; }
    DrawingKind Kind() const { return _kind; }
    qint64 T1() const { return _t1; }
    double Y1() const { return _y1; }
    qint64 T2() const { return _t2; }
    double Y2() const { return _y2; }
    quint32 Color() const { return _color; }
    double Width() const { return _width; }
    const List<double>& Levels() const { return _levels; }
    const List<DrawingPoint>& Points() const { return _points; }
    DrawingLineStyle Style() const { return _style; }
    double Opacity() const { return _opacity; }
    quint32 Fill() const { return _fill; }
    bool ExtendLeft() const { return _extendLeft; }
    quint32 CenterColor() const { return _centerColor; }
    quint32 LabelColor() const { return _labelColor; }
    quint32 StopColor() const { return _stopColor; }
    quint32 TargetColor() const { return _targetColor; }
    bool ExtendRight() const { return _extendRight; }
    bool Locked() const { return _locked; }
    bool Hidden() const { return _hidden; }
    const std::optional<QString>& Text() const { return _text; }
    double FontSize() const { return _fontSize; }
    std::optional<double> Lots() const { return _lots; }
    bool MiddlePoint() const { return _middlePoint; }
    bool PriceLabels() const { return _priceLabels; }
    const std::optional<QString>& Stats() const { return _stats; }
    const std::optional<QString>& StatsPos() const { return _statsPos; }
    bool Bold() const { return _bold; }
    bool Italic() const { return _italic; }
    const std::optional<QString>& TextAlign() const { return _textAlign; }
    const List<QString>& Tfs() const { return _tfs; }
    const List<quint32>& LevelColors() const { return _levelColors; }
    const List<bool>& LevelsOff() const { return _levelsOff; }
    bool FibTrendLine() const { return _fibTrendLine; }
    bool FibReverse() const { return _fibReverse; }
    bool FibHidePrice() const { return _fibHidePrice; }
    bool FibBackground() const { return _fibBackground; }
    // JSON members of other names, in the order they were read.
    const std::shared_ptr<const Members>& Unknown() const { return _unknown; }

    // Tests for one kind only, so any other value, Unknown included, answers true.
    bool IsTwoPoint() const { return _kind != DrawingKind::HorizontalLine; }
    // `Levels` when it holds any, else the kind's default levels.
    const QList<double>& EffectiveLevels() const;
    // The first element of `Points`.
    std::optional<DrawingPoint> Third() const;
    // Shown on the timeframe: no `Tfs`, or one of them in any letter case.
    bool VisibleOn(const QString& tf) const;

    // The other edits keep the id, so an edited drawing can be matched to the one it replaces. A
    // duplicate meant to live beside the first needs a fresh id from NewId.
    ChartDrawing WithId(QString v) const { return With(&ChartDrawing::_id, std::move(v)); }
    ChartDrawing WithKind(DrawingKind v) const { return With(&ChartDrawing::_kind, v); }
    ChartDrawing WithT1(qint64 v) const { return With(&ChartDrawing::_t1, v); }
    ChartDrawing WithY1(double v) const { return WithFinite(&ChartDrawing::_y1, v); }
    ChartDrawing WithT2(qint64 v) const { return With(&ChartDrawing::_t2, v); }
    ChartDrawing WithY2(double v) const { return WithFinite(&ChartDrawing::_y2, v); }
    // Both anchors at once; a non-finite price keeps that anchor's price.
    ChartDrawing WithAnchors(qint64 t1, double y1, qint64 t2, double y2) const;
    ChartDrawing WithColor(quint32 v) const { return With(&ChartDrawing::_color, v); }
    ChartDrawing WithWidth(double v) const { return WithFinite(&ChartDrawing::_width, v); }
    // No value removes the drawing's own levels, which brings back the kind's defaults in
    // EffectiveLevels. An empty list has the same effect there but is a different value to
    // operator==.
    ChartDrawing WithLevels(std::optional<QList<double>> v) const;
    ChartDrawing WithPoints(std::optional<QList<DrawingPoint>> v) const;
    ChartDrawing WithStyle(DrawingLineStyle v) const { return With(&ChartDrawing::_style, v); }
    ChartDrawing WithOpacity(double v) const { return WithFinite(&ChartDrawing::_opacity, v); }
    ChartDrawing WithFill(quint32 v) const { return With(&ChartDrawing::_fill, v); }
    ChartDrawing WithExtendLeft(bool v) const { return With(&ChartDrawing::_extendLeft, v); }
    ChartDrawing WithCenterColor(quint32 v) const { return With(&ChartDrawing::_centerColor, v); }
    ChartDrawing WithLabelColor(quint32 v) const { return With(&ChartDrawing::_labelColor, v); }
    ChartDrawing WithStopColor(quint32 v) const { return With(&ChartDrawing::_stopColor, v); }
    ChartDrawing WithTargetColor(quint32 v) const { return With(&ChartDrawing::_targetColor, v); }
    ChartDrawing WithExtendRight(bool v) const { return With(&ChartDrawing::_extendRight, v); }
    ChartDrawing WithLocked(bool v) const { return With(&ChartDrawing::_locked, v); }
    ChartDrawing WithHidden(bool v) const { return With(&ChartDrawing::_hidden, v); }
    ChartDrawing WithText(std::optional<QString> v) const { return With(&ChartDrawing::_text, std::move(v)); }
    ChartDrawing WithFontSize(double v) const { return WithFinite(&ChartDrawing::_fontSize, v); }
    ChartDrawing WithLots(std::optional<double> v) const;
    ChartDrawing WithMiddlePoint(bool v) const { return With(&ChartDrawing::_middlePoint, v); }
    ChartDrawing WithPriceLabels(bool v) const { return With(&ChartDrawing::_priceLabels, v); }
    ChartDrawing WithStats(std::optional<QString> v) const { return With(&ChartDrawing::_stats, std::move(v)); }
    ChartDrawing WithStatsPos(std::optional<QString> v) const { return With(&ChartDrawing::_statsPos, std::move(v)); }
    ChartDrawing WithBold(bool v) const { return With(&ChartDrawing::_bold, v); }
    ChartDrawing WithItalic(bool v) const { return With(&ChartDrawing::_italic, v); }
    ChartDrawing WithTextAlign(std::optional<QString> v) const { return With(&ChartDrawing::_textAlign, std::move(v)); }
    ChartDrawing WithTfs(std::optional<QStringList> v) const;
    ChartDrawing WithLevelColors(std::optional<QList<quint32>> v) const;
    ChartDrawing WithLevelsOff(std::optional<QList<bool>> v) const;
    ChartDrawing WithFibTrendLine(bool v) const { return With(&ChartDrawing::_fibTrendLine, v); }
    ChartDrawing WithFibReverse(bool v) const { return With(&ChartDrawing::_fibReverse, v); }
    ChartDrawing WithFibHidePrice(bool v) const { return With(&ChartDrawing::_fibHidePrice, v); }
    ChartDrawing WithFibBackground(bool v) const { return With(&ChartDrawing::_fibBackground, v); }

    // Field by field. A copy that still holds the same list pointer is equal, while two WithLevels
    // calls given the same {0.5} each allocate a list and yield unequal drawings.
    bool operator==(const ChartDrawing&) const = default;

private:
    // Needed to fill _unknown, which has a getter but no With call.
    friend class DrawingsJson;

    // V is deduced apart from the field type T because it may be an lvalue reference, as from
    // WithKind, or an rvalue, as from WithText, which is then moved into the copy. The receiver
    // stays as it was, so a call whose result is dropped changes nothing.
    template <class T, class V>
    ChartDrawing With(T ChartDrawing::*member, V&& value) const {
        ChartDrawing copy(*this);
        copy.*member = std::forward<V>(value);
        return copy;
    }
    // A refused value yields a copy equal to this drawing and no error: WithWidth(NaN) on a width
    // of 2 returns a width of 2. A caller that must know has to test the number itself.
    ChartDrawing WithFinite(double ChartDrawing::*member, double value) const {
        return std::isfinite(value) ? With(member, value) : *this;
    }

    QString _id;
    DrawingKind _kind = DrawingKind::Unknown;
    qint64 _t1 = 0;
    // Kept finite like the other doubles here. The defaulted operator== relies on it, because a
    // NaN field would make a drawing unequal to itself.
    double _y1 = 0;
    qint64 _t2 = 0;
    double _y2 = 0;
    quint32 _color = 0;
    double _width = 0;
    List<double> _levels;
    // WithPoints lets in only points with a finite Y; Third reads the first element.
    List<DrawingPoint> _points;
    DrawingLineStyle _style = DrawingLineStyle::Solid;
    double _opacity = 1;
    quint32 _fill = 0;
    bool _extendLeft = false;
    quint32 _centerColor = 0;
    quint32 _labelColor = 0;
    quint32 _stopColor = 0;
    quint32 _targetColor = 0;
    bool _extendRight = false;
    bool _locked = false;
    bool _hidden = false;
    std::optional<QString> _text;
    double _fontSize = 12;
    // No value and 0 are different states, and operator== tells them apart.
    std::optional<double> _lots;
    bool _middlePoint = false;
    bool _priceLabels = false;
    std::optional<QString> _stats;
    std::optional<QString> _statsPos;
    bool _bold = false;
    bool _italic = false;
    std::optional<QString> _textAlign;
    // Null or empty puts no limit on the timeframes.
    List<QString> _tfs;
    // The setters do not compare the lengths of this list, _levelsOff and _levels, so a reader
    // that walks them together has to allow for different lengths.
    List<quint32> _levelColors;
    List<bool> _levelsOff;
    bool _fibTrendLine = false;
    bool _fibReverse = false;
    bool _fibHidePrice = false;
    bool _fibBackground = false;
    // Each edit copies the pointer, which is how these members reach the new drawing without being
    // read or rebuilt.
    std::shared_ptr<const Members> _unknown;
};

// Declared in the namespace of the class so that QHash and QSet find it by argument-dependent
// lookup. The default seed belongs to this declaration alone.
size_t qHash(const ChartDrawing& d, size_t seed = 0);

// One chart's drawings: the document's list of a symbol, shared by the charts that show it.
using DrawingList = QList<ChartDrawing>;
using DrawingListPtr = std::shared_ptr<DrawingList>;

}  // namespace ondel::charting
