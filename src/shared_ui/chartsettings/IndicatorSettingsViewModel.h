/*
 * Holds the editing state of the indicator dialog and exposes it to QML. Parameter rows keep their
 * text themselves, while source, colour, width and line style live in the view model, and nothing
 * is checked while the user types. A swatch click goes through pick to SetColor, which refreshes
 * the marks on all swatches. apply runs Build over the current state and, on success, emits
 * Applied with the new indicator.
 */
#pragma once

#include "shared/charting/ActiveIndicator.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ondel::chartsettings {

// One parameter as a line of text. The key ties the row to its parameter and the label is used in
// error messages; only the value can be edited.
class ParamFieldViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the indicator settings view model")
    Q_PROPERTY(QString key READ Key CONSTANT FINAL)
    Q_PROPERTY(QString label READ Label CONSTANT FINAL)
    Q_PROPERTY(QString value READ Value WRITE SetValue NOTIFY ValueChanged FINAL)

public:
    ParamFieldViewModel(QString key, QString label, QString value, QObject* parent = nullptr)
        : QObject(parent), _key(std::move(key)), _label(std::move(label)), _value(std::move(value)) {}
    const QString& Key() const { return _key; }
    const QString& Label() const { return _label; }
    const QString& Value() const { return _value; }
    // Stores any text, even one that is not a number, and leaves the check to Build. The equality
    // test keeps a two-way binding from looping.
    void SetValue(const QString& value) {
        if (_value == value)
            return;
        _value = value;
        emit ValueChanged();
    }

signals:
    void ValueChanged();

private:
    QString _key;
    QString _label;
    QString _value;
};

class IndicatorSettingsViewModel;

// One colour choice, where the value 0 stands for the theme colour. Its mark changes only through
// Refresh, which the view model calls on all swatches after a colour change.
class SwatchViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the indicator settings view model")
    Q_PROPERTY(quint32 argb READ Argb CONSTANT FINAL)
    Q_PROPERTY(QColor brush READ Brush CONSTANT FINAL)
    Q_PROPERTY(bool isDefault READ IsDefault CONSTANT FINAL)
    Q_PROPERTY(bool isSelected READ IsSelected NOTIFY IsSelectedChanged FINAL)

public:
    SwatchViewModel(IndicatorSettingsViewModel* owner, quint32 argb);
    quint32 Argb() const { return _argb; }
    // The theme colour has no fixed value to paint, so it shows as transparent. Others are forced
    // opaque: 0x0000FF00 paints solid green.
    QColor Brush() const { return _argb == 0 ? QColor(Qt::transparent) : QColor::fromRgba(_argb | 0xFF000000u); }
    bool IsDefault() const { return _argb == 0; }
    bool IsSelected() const { return _isSelected; }
    void Refresh(quint32 color);
    Q_INVOKABLE void pick();

signals:
    void IsSelectedChanged();

private:
    IndicatorSettingsViewModel* _owner;
    quint32 _argb;
    bool _isSelected = false;
};

// The state of the indicator settings dialog: the parameter rows, source, colour and line, and the checks that
// turn them into a new indicator.
class IndicatorSettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the chart panel")
    Q_PROPERTY(QString title READ Title CONSTANT FINAL)
    Q_PROPERTY(QString kind2 READ Kind2 CONSTANT FINAL)
    Q_PROPERTY(QVariantList fields READ FieldObjects CONSTANT FINAL)
    Q_PROPERTY(QVariantList swatches READ SwatchObjects CONSTANT FINAL)
    Q_PROPERTY(QStringList sources READ Sources CONSTANT FINAL)
    Q_PROPERTY(bool showSource READ ShowSource CONSTANT FINAL)
    Q_PROPERTY(int sourceIndex READ SourceIndex NOTIFY SourceChanged FINAL)
    Q_PROPERTY(int lineStyleIndex READ LineStyleIndex NOTIFY LineStyleNameChanged FINAL)
    Q_PROPERTY(QString source READ Source WRITE SetSource NOTIFY SourceChanged FINAL)
    Q_PROPERTY(quint32 color READ Color WRITE SetColor NOTIFY ColorChanged FINAL)
    Q_PROPERTY(QString width READ Width WRITE SetWidth NOTIFY WidthChanged FINAL)
    Q_PROPERTY(QString error READ Error NOTIFY ErrorChanged FINAL)
    Q_PROPERTY(QStringList lineStyles READ LineStyles CONSTANT FINAL)
    Q_PROPERTY(QString lineStyleName READ LineStyleName WRITE SetLineStyleName NOTIFY LineStyleNameChanged FINAL)

public:
    explicit IndicatorSettingsViewModel(charting::ActiveIndicator indicator, QObject* parent = nullptr);

    // The theme colour (0) first, then the indicator palette.
    static QList<quint32> Presets();
    // The position in this list is the number stored in the indicator's style: the constructor
    // turns 1 into "Dashed" and Build turns it back. Reordering would change the meaning of stored
    // styles, and a fourth name also needs a wider clamp in the constructor.
    static QStringList LineStyles() { return {"Solid", "Dashed", "Dotted"}; }

    const charting::ActiveIndicator& Original() const { return _original; }
    const QList<ParamFieldViewModel*>& Fields() const { return _fields; }
    // The variants hold pointers to the rows, so text typed in QML goes straight into the objects
    // that Build reads.
    QVariantList FieldObjects() const {
        QVariantList list;
        for (ParamFieldViewModel* f : _fields)
            list.append(QVariant::fromValue(f));
        return list;
    }
    const QList<SwatchViewModel*>& Swatches() const { return _swatches; }
    QVariantList SwatchObjects() const {
        QVariantList list;
        for (SwatchViewModel* s : _swatches)
            list.append(QVariant::fromValue(s));
        return list;
    }
    // Gives -1 when the source is not in the list, as can happen because SetSource takes any
    // string.
    int SourceIndex() const { return int(Sources().indexOf(_source)); }
    int LineStyleIndex() const { return int(LineStyles().indexOf(_lineStyleName)); }
    // Comes from the original, so the title stays the same while parameters are edited, as its
    // CONSTANT property needs.
    QString Title() const { return _original.LegendLabel(); }
    QString Kind2() const;
    static QStringList Sources();
    bool ShowSource() const;

    const QString& Source() const { return _source; }
    void SetSource(const QString& source);
    quint32 Color() const { return _color; }
    void SetColor(quint32 color);
    const QString& Width() const { return _width; }
    void SetWidth(const QString& width);
    const QString& Error() const { return _error; }
    const QString& LineStyleName() const { return _lineStyleName; }
    void SetLineStyleName(const QString& name);

    void RefreshSwatches();
    // The edited indicator, or nothing with Error set to the first failure.
    std::optional<charting::ActiveIndicator> Build();
    // Build, and on success hands the indicator out through Applied; the window closes on true.
    Q_INVOKABLE bool apply();
    // A number as the dialog reads it: invariant culture, blanks around allowed, no group separators.
    static std::optional<double> ParseInvariant(const QString& text);

signals:
    void SourceChanged();
    void ColorChanged();
    void WidthChanged();
    void ErrorChanged();
    void LineStyleNameChanged();
    // At most once: the edited indicator, for the opener to put on the chart.
    void Applied(const ondel::charting::ActiveIndicator& indicator);

private:
    // Private, and the QML property has no WRITE, so the message is set only by this class. Build
    // clears it at its start, so an old failure does not outlive a good attempt.
    void SetError(const QString& error);

    // The starting point for Build, which takes the kind, id, visibility and any parameters
    // without a row from here.
    charting::ActiveIndicator _original;
    QList<ParamFieldViewModel*> _fields;
    QList<SwatchViewModel*> _swatches;
    QString _source = QStringLiteral("close");
    quint32 _color = 0;
    // Empty is a valid entry and gives a width of 0 in the built style.
    QString _width = QStringLiteral("");
    QString _error = QStringLiteral("");
    QString _lineStyleName = QStringLiteral("Solid");
    // Never reset, so one view model serves for one successful apply. Edits made after that are
    // not sent out, though apply still returns true.
    bool _applied = false;
};

}  // namespace ondel::chartsettings
