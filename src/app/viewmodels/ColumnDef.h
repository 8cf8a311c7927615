#pragma once

#include <QObject>
#include <QString>

namespace ondel::app {

// One column of a dock table: caption, sort mark, width and visibility that the header and every row bind.
class ColumnDef : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString key READ Key CONSTANT FINAL)
    Q_PROPERTY(QString label READ Label WRITE SetLabel NOTIFY LabelChanged FINAL)
    Q_PROPERTY(QString shortLabel READ ShortLabel CONSTANT FINAL)
    Q_PROPERTY(bool isShort READ Short WRITE SetShort NOTIFY ShortChanged FINAL)
    Q_PROPERTY(QString sortMark READ SortMark WRITE SetSortMark NOTIFY SortMarkChanged FINAL)
    Q_PROPERTY(double defaultWidth READ DefaultWidth CONSTANT FINAL)
    Q_PROPERTY(double width READ Width WRITE SetWidth NOTIFY WidthChanged FINAL)
    Q_PROPERTY(bool defaultVisible READ DefaultVisible CONSTANT FINAL)
    Q_PROPERTY(bool visible READ Visible WRITE SetVisible NOTIFY VisibleChanged FINAL)
    Q_PROPERTY(bool alignRight READ AlignRight CONSTANT FINAL)
    Q_PROPERTY(int hAlign READ HAlign CONSTANT FINAL)
    Q_PROPERTY(QString headerText READ HeaderText NOTIFY HeaderTextChanged FINAL)
    Q_PROPERTY(QString headerShown READ HeaderShown NOTIFY HeaderShownChanged FINAL)
public:
    ColumnDef(const QString& key, const QString& label, double defaultWidth, bool defaultVisible, bool alignRight,
              const QString& shortLabel = {}, QObject* parent = nullptr);

    QString Key() const { return _key; }
    QString Label() const { return _label; }
    void SetLabel(const QString& value);
    QString ShortLabel() const { return _shortLabel; }
    bool Short() const { return _short; }
    void SetShort(bool value);
    QString SortMark() const { return _sortMark; }
    void SetSortMark(const QString& value);
    double DefaultWidth() const { return _defaultWidth; }
    double Width() const { return _width; }
    void SetWidth(double value);
    bool DefaultVisible() const { return _defaultVisible; }
    bool Visible() const { return _visible; }
    void SetVisible(bool value);
    bool AlignRight() const { return _alignRight; }
    int HAlign() const { return _alignRight ? Qt::AlignRight : Qt::AlignLeft; }
    QString HeaderText() const;
    QString HeaderShown() const;
    // A cell of this column cut its text: one that grew after the table was fitted (a tick's profit, a duration).
    Q_INVOKABLE void textCut() { emit TextCut(); }

signals:
    void LabelChanged();
    void ShortChanged();
    void SortMarkChanged();
    void WidthChanged();
    void VisibleChanged();
    void HeaderTextChanged();
    void HeaderShownChanged();
    // Every changed notification above, by its property's name, for the layout that owns the column.
    void Notified(const QString& property);
    void TextCut();

private:
    void Announce(void (ColumnDef::*signal)(), const char* property);

    QString _key;
    QString _label;
    QString _shortLabel;
    bool _short = false;
    QString _sortMark;
    double _defaultWidth = 0;
    double _width = 0;
    bool _defaultVisible = true;
    bool _visible = true;
    bool _alignRight = false;
};

}  // namespace ondel::app
