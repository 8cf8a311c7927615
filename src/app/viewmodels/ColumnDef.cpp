#include "app/viewmodels/ColumnDef.h"

#include <cmath>

namespace ondel::app {

ColumnDef::ColumnDef(const QString& key, const QString& label, double defaultWidth, bool defaultVisible, bool alignRight,
                     const QString& shortLabel, QObject* parent)
    : QObject(parent), _key(key), _label(label), _shortLabel(shortLabel), _defaultWidth(defaultWidth), _width(defaultWidth),
      _defaultVisible(defaultVisible), _visible(defaultVisible), _alignRight(alignRight) {}

void ColumnDef::Announce(void (ColumnDef::*signal)(), const char* property) {
    emit(this->*signal)();
    emit Notified(QString::fromLatin1(property));
}

void ColumnDef::SetLabel(const QString& value) {
    if (_label == value)
        return;
    _label = value;
    Announce(&ColumnDef::HeaderTextChanged, "HeaderText");
    Announce(&ColumnDef::HeaderShownChanged, "HeaderShown");
    Announce(&ColumnDef::LabelChanged, "Label");
}

void ColumnDef::SetShort(bool value) {
    if (_short == value)
        return;
    _short = value;
    Announce(&ColumnDef::HeaderTextChanged, "HeaderText");
    Announce(&ColumnDef::HeaderShownChanged, "HeaderShown");
    Announce(&ColumnDef::ShortChanged, "Short");
}

void ColumnDef::SetSortMark(const QString& value) {
    if (_sortMark == value)
        return;
    _sortMark = value;
    Announce(&ColumnDef::HeaderShownChanged, "HeaderShown");
    Announce(&ColumnDef::SortMarkChanged, "SortMark");
}

void ColumnDef::SetWidth(double value) {
    // Two NaN widths are the same width.
    if (_width == value || (std::isnan(_width) && std::isnan(value)))
        return;
    _width = value;
    Announce(&ColumnDef::WidthChanged, "Width");
}

void ColumnDef::SetVisible(bool value) {
    if (_visible == value)
        return;
    _visible = value;
    Announce(&ColumnDef::VisibleChanged, "Visible");
}

QString ColumnDef::HeaderText() const {
    return _short && !_shortLabel.isEmpty() ? _shortLabel : _label;
}

QString ColumnDef::HeaderShown() const {
    return _sortMark.isEmpty() ? HeaderText() : HeaderText() + u' ' + _sortMark;
}

}  // namespace ondel::app
