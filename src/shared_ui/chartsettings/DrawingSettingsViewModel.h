/*
 * Holds the edits of one chart drawing for a QML dialog. The model keeps a copy of the drawing and
 * plain members for the edited values, while swatches, alignment cells, anchors, timeframes and
 * fib levels are small row objects that point back to it. The plain setters store what they are
 * given without a range check, then raise the property's own signal and the shared Changed.
 * Checking waits until TryBuild or Build turns the values into a new drawing or a message. Facts
 * about the kind of drawing are CONSTANT properties, so they have to hold for the model's whole
 * life.
 */
#pragma once

#include "shared/charting/drawings/ChartDrawing.h"
#include "shared/charting/drawings/DrawingDefaults.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ondel::chartsettings {

// The row classes hold only a pointer to the model, so this declaration is enough for them. The
// model itself comes last, because its inline code calls into the rows and needs them complete.
class DrawingSettingsViewModel;

// One preset colour to pick from. The colour is fixed for the object's life and only the selection
// can change, which is why isSelected alone has a notify signal.
class DrawingSwatchViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the drawing settings dialog")
    Q_PROPERTY(quint32 argb READ Argb CONSTANT FINAL)
    Q_PROPERTY(QColor brush READ Brush CONSTANT FINAL)
    Q_PROPERTY(bool isDefault READ IsDefault CONSTANT FINAL)
    Q_PROPERTY(bool isSelected READ IsSelected NOTIFY IsSelectedChanged FINAL)

public:
    DrawingSwatchViewModel(quint32 argb, DrawingSettingsViewModel* owner);
    quint32 Argb() const { return _argb; }
    // Zero stands for the default colour and paints transparent. Any other value is forced to full
    // alpha, so 0x00336699 still paints as solid 336699.
    QColor Brush() const { return _argb == 0 ? QColor(Qt::transparent) : QColor::fromRgb(_argb | 0xFF000000u); }
    // Only the value 0 is the default; opaque black, 0xFF000000, is an ordinary colour.
    bool IsDefault() const { return _argb == 0; }
    bool IsSelected() const { return _selected; }
    void Refresh(quint32 color);
    Q_INVOKABLE void pick();

signals:
    void IsSelectedChanged();

private:
    DrawingSettingsViewModel* _owner;
    quint32 _argb;
    // A stored result, not a live comparison with the owner's colour. It goes stale when the
    // colour changes, so SetField calls RefreshSwatches on every colour change.
    bool _selected = false;
};

// One cell of the alignment picker, known by its index. A cell does not ask the owner whether it
// is selected, so SetField has to hand the new alignment to Refresh on all cells after a change.
class AlignCellViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the drawing settings dialog")
    Q_PROPERTY(int index READ Index CONSTANT FINAL)
    Q_PROPERTY(bool isSelected READ IsSelected NOTIFY IsSelectedChanged FINAL)

public:
    AlignCellViewModel(int index, DrawingSettingsViewModel* owner);
    int Index() const { return _index; }
    bool IsSelected() const { return _selected; }
    void Refresh(int align);
    Q_INVOKABLE void pick();

signals:
    void IsSelectedChanged();

private:
    DrawingSettingsViewModel* _owner;
    int _index;
    bool _selected = false;
};

// One anchor point of the drawing. Time and price are held as text, so a half-typed entry can stay
// in the row, while the number and the three flags are fixed at construction.
class AnchorRowViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the drawing settings dialog")
    Q_PROPERTY(QString label READ Label CONSTANT FINAL)
    Q_PROPERTY(bool hasTime READ HasTime CONSTANT FINAL)
    Q_PROPERTY(bool hasPrice READ HasPrice CONSTANT FINAL)
    Q_PROPERTY(bool editable READ Editable CONSTANT FINAL)
    Q_PROPERTY(QString time READ Time WRITE SetTime NOTIFY TimeChanged FINAL)
    Q_PROPERTY(QString price READ Price WRITE SetPrice NOTIFY PriceChanged FINAL)

public:
    // The time comes in as milliseconds and the price as a double, but the row has only text
    // members for them. Whatever the text does not express can't be recovered from the row
    // afterwards.
    AnchorRowViewModel(int number, qint64 timeMs, double price, bool hasTime, bool hasPrice, bool editable,
                       DrawingSettingsViewModel* owner);
    int Number() const { return _number; }
    bool HasTime() const { return _hasTime; }
    bool HasPrice() const { return _hasPrice; }
    // Strokes keep their points: their rows are shown, not edited.
    bool Editable() const { return _editable; }
    // The number is shown exactly as passed in: 1 gives "Point 1". Nothing is added here, so the
    // caller has to count from one for the first row to read that way.
    QString Label() const { return QStringLiteral("Point %1").arg(_number); }
    const QString& Time() const { return _time; }
    void SetTime(const QString& time);
    const QString& Price() const { return _price; }
    void SetPrice(const QString& price);

signals:
    void TimeChanged();
    void PriceChanged();

private:
    int _number;
    bool _hasTime;
    bool _hasPrice;
    bool _editable;
    QString _time;
    QString _price;
    DrawingSettingsViewModel* _owner;
};

// One timeframe with a switch. Code and label never change after construction, so a row stands for
// the same timeframe throughout and only its on flag is edited.
class TimeframeRowViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the drawing settings dialog")
    Q_PROPERTY(QString code READ Code CONSTANT FINAL)
    Q_PROPERTY(QString label READ Label CONSTANT FINAL)
    Q_PROPERTY(bool on READ On WRITE SetOn NOTIFY OnChanged FINAL)

public:
    TimeframeRowViewModel(QString code, QString label, bool on, DrawingSettingsViewModel* owner);
    const QString& Code() const { return _code; }
    const QString& Label() const { return _label; }
    bool On() const { return _on; }
    void SetOn(bool on);

signals:
    void OnChanged();

private:
    QString _code;
    QString _label;
    bool _on;
    DrawingSettingsViewModel* _owner;
};

// One fib level: a switch, a value held as text and a colour. Both color and colorBrush are read
// from _color but have separate notify signals, so a colour change has to raise both, or QML keeps
// painting the old brush.
class FibLevelRowViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the drawing settings dialog")
    Q_PROPERTY(bool on READ On WRITE SetOn NOTIFY OnChanged FINAL)
    Q_PROPERTY(QString value READ Value WRITE SetValue NOTIFY ValueChanged FINAL)
    Q_PROPERTY(quint32 color READ Color WRITE SetColor NOTIFY ColorChanged FINAL)
    Q_PROPERTY(QColor colorBrush READ ColorBrush NOTIFY ColorBrushChanged FINAL)

public:
    FibLevelRowViewModel(bool on, QString value, quint32 color, DrawingSettingsViewModel* owner);
    static const QList<quint32>& Cycle();
    bool On() const { return _on; }
    void SetOn(bool on);
    const QString& Value() const { return _value; }
    void SetValue(const QString& value);
    quint32 Color() const { return _color; }
    void SetColor(quint32 color);
    // Zero turns into mid grey, unlike in a swatch, where it is transparent, so a level without a
    // colour of its own stays visible. Other values get full alpha: 0x00FF0000 paints solid red.
    QColor ColorBrush() const { return QColor::fromRgb(_color == 0 ? 0xFF808080u : (_color | 0xFF000000u)); }
    Q_INVOKABLE void nextColor();

signals:
    void OnChanged();
    void ValueChanged();
    void ColorChanged();
    void ColorBrushChanged();

private:
    bool _on;
    QString _value;
    quint32 _color;
    DrawingSettingsViewModel* _owner;
};

// The editing model behind the drawing settings dialog: the drawing's fields as editable values on four tabs, and
// the checks that build the edited drawing. The drawing given is never changed.
class DrawingSettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the drawing settings dialog")
    Q_PROPERTY(QString title READ Title CONSTANT FINAL)
    Q_PROPERTY(QString anchors READ Anchors CONSTANT FINAL)
    Q_PROPERTY(QString colourLabel READ ColourLabel CONSTANT FINAL)
    Q_PROPERTY(int tab READ Tab WRITE SelectTab NOTIFY TabChanged FINAL)
    Q_PROPERTY(bool isFib READ IsFib CONSTANT FINAL)
    Q_PROPERTY(bool hasText READ HasText CONSTANT FINAL)
    Q_PROPERTY(bool isLine READ IsLine CONSTANT FINAL)
    Q_PROPERTY(bool hasStats READ HasStats CONSTANT FINAL)
    Q_PROPERTY(bool canExtend READ CanExtend CONSTANT FINAL)
    Q_PROPERTY(bool hasLineStyle READ HasLineStyle CONSTANT FINAL)
    Q_PROPERTY(bool hasTextTab READ HasTextTab CONSTANT FINAL)
    Q_PROPERTY(bool isPosition READ IsPosition CONSTANT FINAL)
    Q_PROPERTY(bool isRect READ IsRect CONSTANT FINAL)
    Q_PROPERTY(QVariantList swatches READ SwatchObjects CONSTANT FINAL)
    Q_PROPERTY(QVariantList alignCells READ AlignObjects CONSTANT FINAL)
    Q_PROPERTY(QVariantList anchorRows READ AnchorObjects CONSTANT FINAL)
    Q_PROPERTY(QVariantList tfRows READ TfObjects CONSTANT FINAL)
    Q_PROPERTY(QVariantList fibRows READ FibObjects CONSTANT FINAL)
    Q_PROPERTY(quint32 color READ Color WRITE SetColor NOTIFY ColorChanged FINAL)
    Q_PROPERTY(quint32 fillColor READ FillColor WRITE SetFillColor NOTIFY FillColorChanged FINAL)
    Q_PROPERTY(quint32 centerColor READ CenterColor WRITE SetCenterColor NOTIFY CenterColorChanged FINAL)
    Q_PROPERTY(quint32 labelColor READ LabelColor WRITE SetLabelColor NOTIFY LabelColorChanged FINAL)
    Q_PROPERTY(quint32 stopColor READ StopColor WRITE SetStopColor NOTIFY StopColorChanged FINAL)
    Q_PROPERTY(quint32 targetColor READ TargetColor WRITE SetTargetColor NOTIFY TargetColorChanged FINAL)
    Q_PROPERTY(double opacityPct READ OpacityPct WRITE SetOpacityPct NOTIFY OpacityPctChanged FINAL)
    Q_PROPERTY(QString width READ Width WRITE SetWidth NOTIFY WidthChanged FINAL)
    Q_PROPERTY(int lineStyle READ LineStyle WRITE SetLineStyle NOTIFY LineStyleChanged FINAL)
    Q_PROPERTY(int extend READ Extend WRITE SetExtend NOTIFY ExtendChanged FINAL)
    Q_PROPERTY(bool middlePoint READ MiddlePoint WRITE SetMiddlePoint NOTIFY MiddlePointChanged FINAL)
    Q_PROPERTY(bool priceLabels READ PriceLabels WRITE SetPriceLabels NOTIFY PriceLabelsChanged FINAL)
    Q_PROPERTY(int stats READ Stats WRITE SetStats NOTIFY StatsChanged FINAL)
    Q_PROPERTY(bool statsRight READ StatsRight WRITE SetStatsRight NOTIFY StatsRightChanged FINAL)
    Q_PROPERTY(QString error READ Error WRITE SetError NOTIFY ErrorChanged FINAL)
    Q_PROPERTY(QString text READ Text WRITE SetText NOTIFY TextChanged FINAL)
    Q_PROPERTY(QString fontSize READ FontSize WRITE SetFontSize NOTIFY FontSizeChanged FINAL)
    Q_PROPERTY(bool bold READ Bold WRITE SetBold NOTIFY BoldChanged FINAL)
    Q_PROPERTY(bool italic READ Italic WRITE SetItalic NOTIFY ItalicChanged FINAL)
    Q_PROPERTY(int align READ Align WRITE SetAlign NOTIFY AlignChanged FINAL)
    Q_PROPERTY(bool fibTrendLine READ FibTrendLine WRITE SetFibTrendLine NOTIFY FibTrendLineChanged FINAL)
    Q_PROPERTY(bool fibReverse READ FibReverse WRITE SetFibReverse NOTIFY FibReverseChanged FINAL)
    Q_PROPERTY(bool fibPrices READ FibPrices WRITE SetFibPrices NOTIFY FibPricesChanged FINAL)
    Q_PROPERTY(bool fibBackground READ FibBackground WRITE SetFibBackground NOTIFY FibBackgroundChanged FINAL)

public:
    explicit DrawingSettingsViewModel(charting::ChartDrawing drawing, QObject* parent = nullptr);

    static const QList<quint32>& Presets();
    static const QStringList& AlignCodes();
    static const QList<std::pair<QString, QString>>& Timeframes();
    static QString FormatUtc(qint64 ms);
    // Failure is an empty optional and not a special number, because 0 is itself a possible
    // millisecond value.
    static std::optional<qint64> TryParseUtc(const QString& text);

    const charting::ChartDrawing& Original() const { return _original; }
    QString Title() const;
    QString Anchors() const;
    QString ColourLabel() const;
    bool IsFib() const;
    bool HasText() const;
    bool IsLine() const;
    bool HasStats() const;
    bool CanExtend() const;
    // Decided by exclusion: a kind has a line style unless HasText is true, so a newly added kind
    // gets the line controls without a change here.
    bool HasLineStyle() const { return !HasText(); }
    bool HasTextTab() const;
    bool IsPosition() const;
    // Answers from the original drawing, not from an edited value, so the result can't change
    // under the CONSTANT property that exposes it.
    bool IsRect() const { return _original.Kind() == charting::DrawingKind::Rectangle; }
    bool IsStroke() const;

    // These lists hold the same row pointers that QML receives through the QVariantList functions,
    // so both sides work on the same objects.
    const QList<DrawingSwatchViewModel*>& Swatches() const { return _swatches; }
    const QList<AlignCellViewModel*>& AlignCells() const { return _alignCells; }
    const QList<AnchorRowViewModel*>& AnchorRows() const { return _anchorRows; }
    const QList<TimeframeRowViewModel*>& TfRows() const { return _tfRows; }
    const QList<FibLevelRowViewModel*>& FibRows() const { return _fibRows; }
    // The rows as QML reads them.
    QVariantList SwatchObjects() const { return ObjectList(_swatches); }
    QVariantList AlignObjects() const { return ObjectList(_alignCells); }
    QVariantList AnchorObjects() const { return ObjectList(_anchorRows); }
    QVariantList TfObjects() const { return ObjectList(_tfRows); }
    QVariantList FibObjects() const { return ObjectList(_fibRows); }

// Generates a getter and a setter for one field and pastes the signal's name together from Name:
// Color yields Color(), SetColor() and a use of ColorChanged. A field can be added here only if a
// signal of the matching name is declared.
#define ONDEL_DRAWING_FIELD(Type, Name, member)                                                                 \
    Type Name() const { return member; }                                                                       \
    void Set##Name(Type value) { SetField(member, value, &DrawingSettingsViewModel::Name##Changed); }
    ONDEL_DRAWING_FIELD(quint32, Color, _color)
    ONDEL_DRAWING_FIELD(quint32, FillColor, _fillColor)
    ONDEL_DRAWING_FIELD(quint32, CenterColor, _centerColor)
    ONDEL_DRAWING_FIELD(quint32, LabelColor, _labelColor)
    ONDEL_DRAWING_FIELD(quint32, StopColor, _stopColor)
    ONDEL_DRAWING_FIELD(quint32, TargetColor, _targetColor)
    ONDEL_DRAWING_FIELD(double, OpacityPct, _opacityPct)
    ONDEL_DRAWING_FIELD(QString, Width, _width)
    ONDEL_DRAWING_FIELD(int, LineStyle, _lineStyle)
    ONDEL_DRAWING_FIELD(int, Extend, _extend)
    ONDEL_DRAWING_FIELD(bool, MiddlePoint, _middlePoint)
    ONDEL_DRAWING_FIELD(bool, PriceLabels, _priceLabels)
    ONDEL_DRAWING_FIELD(int, Stats, _stats)
    ONDEL_DRAWING_FIELD(bool, StatsRight, _statsRight)
    ONDEL_DRAWING_FIELD(QString, Text, _text)
    ONDEL_DRAWING_FIELD(QString, FontSize, _fontSize)
    ONDEL_DRAWING_FIELD(bool, Bold, _bold)
    ONDEL_DRAWING_FIELD(bool, Italic, _italic)
    ONDEL_DRAWING_FIELD(int, Align, _align)
    ONDEL_DRAWING_FIELD(bool, FibTrendLine, _fibTrendLine)
    ONDEL_DRAWING_FIELD(bool, FibReverse, _fibReverse)
    ONDEL_DRAWING_FIELD(bool, FibPrices, _fibPrices)
    ONDEL_DRAWING_FIELD(bool, FibBackground, _fibBackground)
#undef ONDEL_DRAWING_FIELD

    int Tab() const { return _tab; }
    // Written by hand and not through the field macro, because each macro setter also raises
    // Changed, which a tab switch must not do. The same holds for SetError.
    void SelectTab(int tab);
    const QString& Error() const { return _error; }
    void SetError(const QString& error);

    // The edited drawing, or none with the reason in message. Changes no state.
    std::optional<charting::ChartDrawing> TryBuild(QString& message) const;
    // TryBuild, with its message shown in Error.
    std::optional<charting::ChartDrawing> Build();
    void LoadTemplate(const charting::DrawingDefaults& t);
    // Raises Changed without touching a plain field. Rows keep their own values, so an edit inside
    // a row does not pass through SetField and needs this way to be announced.
    void Touch() { emit Changed(); }
    void RefreshSwatches();

signals:
    // An edit that may change the picture; never for a tab switch or a message.
    void Changed();
    void TabChanged();
    void ErrorChanged();
    // From here on the signals pair with the field macro, which builds their names, so renaming
    // one stops the matching setter from compiling.
    void ColorChanged();
    void FillColorChanged();
    void CenterColorChanged();
    void LabelColorChanged();
    void StopColorChanged();
    void TargetColorChanged();
    void OpacityPctChanged();
    void WidthChanged();
    void LineStyleChanged();
    void ExtendChanged();
    void MiddlePointChanged();
    void PriceLabelsChanged();
    void StatsChanged();
    void StatsRightChanged();
    void TextChanged();
    void FontSizeChanged();
    void BoldChanged();
    void ItalicChanged();
    void AlignChanged();
    void FibTrendLineChanged();
    void FibReverseChanged();
    void FibPricesChanged();
    void FibBackgroundChanged();

private:
    template <class Row>
    static QVariantList ObjectList(const QList<Row*>& rows) {
        // Each pointer is cast to QObject* first, so the variants have one type whatever the row
        // class is. They carry pointers to the live rows, not copies, so what QML writes lands in
        // the objects that C++ reads.
        QVariantList list;
        for (Row* r : rows)
            list.append(QVariant::fromValue(static_cast<QObject*>(r)));
        return list;
    }
    // The single path by which the macro setters change a field. The signal pointer has a second
    // use: it identifies the field, so the colour and the alignment can get their extra work
    // without setters of their own.
    template <class T>
    void SetField(T& member, const T& value, void (DrawingSettingsViewModel::*signal)()) {
        // An equal value ends here without a signal, so a control that writes back what it has
        // just read can't start a loop through a two-way binding. Setting an opacity of 100 over
        // 100 is silent.
        if (member == value)
            return;
        member = value;
        // Runs after the store but before any signal, so a ColorChanged handler does not run ahead
        // of the swatch refresh.
        if (signal == &DrawingSettingsViewModel::ColorChanged)
            RefreshSwatches();
        // All cells are refreshed, not just the new one, since the old cell has to lose its mark
        // too. Going from 4 to 7 calls Refresh(7) on every cell.
        if (signal == &DrawingSettingsViewModel::AlignChanged)
            for (AlignCellViewModel* c : _alignCells)
                c->Refresh(_align);
        // The property's own signal goes first, so directly connected bindings have the new value
        // before a Changed handler looks at the whole model.
        emit(this->*signal)();
        emit Changed();
    }

    // The model's own copy. Kind checks such as IsRect read it, while edits go to the separate
    // members below.
    charting::ChartDrawing _original;
    int _tab = 0;
    quint32 _color = 0, _fillColor = 0, _centerColor = 0, _labelColor = 0, _stopColor = 0, _targetColor = 0;
    double _opacityPct = 100;
    // Text and not a number: the setter takes any string, so an unusable width can sit here until
    // a build is tried. The font size is held the same way.
    QString _width = QStringLiteral("");
    int _lineStyle = 0;
    int _extend = 0;
    bool _middlePoint = false;
    bool _priceLabels = false;
    int _stats = 0;
    bool _statsRight = true;
    QString _error = QStringLiteral("");
    QString _text = QStringLiteral("");
    QString _fontSize = QStringLiteral("12");
    bool _bold = false;
    bool _italic = false;
    int _align = 4;
    bool _fibTrendLine = false;
    bool _fibReverse = false;
    bool _fibPrices = true;
    bool _fibBackground = false;
    // QML sees these lists through CONSTANT properties and is not told about added or removed
    // rows, so they have to be complete before the dialog first reads them.
    QList<DrawingSwatchViewModel*> _swatches;
    QList<AlignCellViewModel*> _alignCells;
    QList<AnchorRowViewModel*> _anchorRows;
    QList<TimeframeRowViewModel*> _tfRows;
    QList<FibLevelRowViewModel*> _fibRows;
};

}  // namespace ondel::chartsettings
