/*
 * Holds one setting per object for the chart settings dialog: a colour, a switch, a choice from a
 * list, or a number typed as text. Each class pairs a key and label fixed at construction with a
 * value that QML reads and writes as a property. Colour and number fields hold text rather than
 * parsed values, so a half-typed entry can exist until the view model validates it or builds
 * settings from it. The small structs at the end group fields into dialog rows and describe a
 * page.
 */
#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>

namespace ondel::chartsettings {

// Equality takes in both members, so two chips of one colour whose hex text is written differently
// are not equal.
struct PaletteChip {
    QString Hex;
    QColor Brush;
    bool operator==(const PaletteChip&) const = default;
};

// A number as the dialogs write it: at most so many decimals, no trailing zeros, a point, no grouping.
QString InvariantNumber(double value, int decimals);
// A number as the dialogs read it: blanks around, a sign, a point and an exponent; no grouping, finite only.
std::optional<double> ParseInvariantNumber(const QString& text);

// The swatch colour of a colour text: the colour the settings would store, or a fully transparent white
// when the text is no colour the settings accept, so the swatch never shows what validation refuses.
QColor SwatchColor(const QString& hex);

// One colour of the chart settings dialog, as typed or picked.
class ColorFieldViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the chart settings view model")
    Q_PROPERTY(QString key READ Key CONSTANT FINAL)
    Q_PROPERTY(QString label READ Label CONSTANT FINAL)
    Q_PROPERTY(QString hex READ Hex WRITE SetHex NOTIFY HexChanged FINAL)
    Q_PROPERTY(QColor brush READ Brush NOTIFY BrushChanged FINAL)
    Q_PROPERTY(QStringList palette READ PaletteHexes CONSTANT FINAL)

public:
    ColorFieldViewModel(QString key, QString label, QString hex, QObject* parent = nullptr);

    const QString& Key() const { return _key; }
    const QString& Label() const { return _label; }
    const QString& Hex() const { return _hex; }
    void SetHex(const QString& hex);
    // Worked out from the text on each read, so there is no stored colour that could fall out of
    // step with _hex.
    QColor Brush() const { return SwatchColor(_hex); }
    // The one shared list of ready-made colours.
    static const QList<PaletteChip>& Palette();
    static QStringList PaletteHexes();

signals:
    void HexChanged();
    // The brush needs its own notifier: a QML binding on brush listens to this signal and not to
    // HexChanged.
    void BrushChanged();

private:
    QString _key;
    QString _label;
    QString _hex;
};

// An on/off setting. The view model finds it by key and its T() stops at the first match, so keys
// must be unique among the switches.
class ToggleFieldViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the chart settings view model")
    Q_PROPERTY(QString key READ Key CONSTANT FINAL)
    Q_PROPERTY(QString label READ Label CONSTANT FINAL)
    Q_PROPERTY(bool isOn READ IsOn WRITE SetIsOn NOTIFY IsOnChanged FINAL)

public:
    ToggleFieldViewModel(QString key, QString label, bool on, QObject* parent = nullptr);

    const QString& Key() const { return _key; }
    const QString& Label() const { return _label; }
    bool IsOn() const { return _on; }
    void SetIsOn(bool on);

signals:
    void IsOnChanged();

private:
    QString _key;
    QString _label;
    bool _on;
};

class ChoiceFieldViewModel;

// One entry of a choice field. It has no selected flag of its own, only a pointer to its field, so
// a change of selection has to be announced from outside through Refresh.
class ChoiceOption : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the chart settings view model")
    Q_PROPERTY(QString value READ Value CONSTANT FINAL)
    Q_PROPERTY(QString text READ Text CONSTANT FINAL)
    Q_PROPERTY(bool isSelected READ IsSelected NOTIFY IsSelectedChanged FINAL)

public:
    ChoiceOption(ChoiceFieldViewModel* parent, QString value, QString text);

    ChoiceFieldViewModel* Parent() const { return _parent; }
    const QString& Value() const { return _value; }
    const QString& Text() const { return _text; }
    bool IsSelected() const;
    // Emits without comparing anything; an option whose state did not change just has its bindings
    // read the same value again.
    void Refresh() { emit IsSelectedChanged(); }
    // Makes this option the field's choice.
    Q_INVOKABLE void choose();

signals:
    void IsSelectedChanged();

private:
    // A plain back pointer, so an option must not be used after its field is gone.
    ChoiceFieldViewModel* _parent;
    QString _value;
    QString _text;
};

class ChoiceFieldViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the chart settings view model")
    Q_PROPERTY(QString key READ Key CONSTANT FINAL)
    Q_PROPERTY(QString label READ Label CONSTANT FINAL)
    Q_PROPERTY(QVariantList options READ OptionObjects CONSTANT FINAL)
    Q_PROPERTY(QString selected READ Selected WRITE SetSelected NOTIFY SelectedChanged FINAL)

public:
    // Each pair is the value to store, then the text to show: with {"symbol-tf", "Symbol,
    // timeframe"} the selected value is "symbol-tf".
    ChoiceFieldViewModel(QString key, QString label, QString selected,
                         const QList<std::pair<QString, QString>>& options, QObject* parent = nullptr);

    const QString& Key() const { return _key; }
    const QString& Label() const { return _label; }
    const QList<ChoiceOption*>& Options() const { return _options; }
    // The options property is a QVariantList, so the pointers are wrapped in variants. The list is
    // new on each call, but the option objects in it are the same ones.
    QVariantList OptionObjects() const {
        QVariantList list;
        for (ChoiceOption* o : _options)
            list.append(QVariant::fromValue(o));
        return list;
    }
    const QString& Selected() const { return _selected; }
    void SetSelected(const QString& value);

signals:
    // Every option's IsSelected and Changed come before SelectedChanged.
    void Changed();
    void SelectedChanged();

private:
    QString _key;
    QString _label;
    QString _selected;
    QList<ChoiceOption*> _options;
};

// A number kept as text, which may be empty or unfinished. The field knows no range; the view
// model checks that.
class NumberFieldViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the chart settings view model")
    Q_PROPERTY(QString key READ Key CONSTANT FINAL)
    Q_PROPERTY(QString label READ Label CONSTANT FINAL)
    Q_PROPERTY(QString suffix READ Suffix CONSTANT FINAL)
    Q_PROPERTY(QString hint READ Hint CONSTANT FINAL)
    Q_PROPERTY(QString text READ Text WRITE SetText NOTIFY TextChanged FINAL)

public:
    NumberFieldViewModel(QString key, QString label, QString suffix, QString hint, QString text,
                         QObject* parent = nullptr);

    const QString& Key() const { return _key; }
    const QString& Label() const { return _label; }
    const QString& Suffix() const { return _suffix; }
    const QString& Hint() const { return _hint; }
    const QString& Text() const { return _text; }
    void SetText(const QString& text);

signals:
    void TextChanged();

private:
    QString _key;
    QString _label;
    QString _suffix;
    QString _hint;
    QString _text;
};

// An up and a down colour shown under one label. The row does not own the fields, and equality
// compares their addresses, not their colours.
struct CandleColorRow {
    QString Label;
    ColorFieldViewModel* Up = nullptr;
    ColorFieldViewModel* Down = nullptr;
    bool operator==(const CandleColorRow&) const = default;
};

// A switch with the colour it governs. Both pointers stay null until the view model builds its
// canvas fields.
struct ToggleColorRow {
    ToggleFieldViewModel* Toggle = nullptr;
    ColorFieldViewModel* Color = nullptr;
    bool operator==(const ToggleColorRow&) const = default;
};

// A page of the dialog. Key and title both count in the comparison that finds the selected page's
// index.
struct ChartSettingsSection {
    QString Key;
    QString Title;
    bool operator==(const ChartSettingsSection&) const = default;
};

}  // namespace ondel::chartsettings
