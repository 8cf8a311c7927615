/*
 * Holds a category's rows and two separate states, collapsed and filtering, from which QML's
 * showRows and chevron are computed. ApplyFilter sets the filtering state and the visibility of
 * group and rows; the collapsed state changes only through its setter.
 */
#pragma once

#include "app/viewmodels/MwLiveRowViewModel.h"
#include "app/viewmodels/ObjectListModel.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ondel::app {

// One category of the market watch: its rows, whether it is collapsed, and how the search filter left it.
class MwLiveGroupViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the market watch")
    Q_PROPERTY(QString title READ Title CONSTANT FINAL)
    Q_PROPERTY(ondel::app::ObjectListModel* rows READ RowsModel CONSTANT FINAL)
    Q_PROPERTY(bool isVisible READ IsVisible WRITE SetIsVisible NOTIFY IsVisibleChanged FINAL)
    Q_PROPERTY(bool isCollapsed READ IsCollapsed WRITE SetIsCollapsed NOTIFY IsCollapsedChanged FINAL)
    Q_PROPERTY(bool showRows READ ShowRows NOTIFY ShowRowsChanged FINAL)
    Q_PROPERTY(QString chevron READ Chevron NOTIFY ChevronChanged FINAL)
public:
    explicit MwLiveGroupViewModel(const QString& title, QObject* parent = nullptr) : QObject(parent), _title(title) {}

    QString Title() const { return _title; }
    ObjectList<MwLiveRowViewModel>& Rows() { return _rows; }
    const ObjectList<MwLiveRowViewModel>& Rows() const { return _rows; }
    // The same list as Rows(), seen as a Qt model; it belongs to the group and lives as long as it
    // does.
    ObjectListModel* RowsModel() { return &_rows; }
    bool IsVisible() const { return _isVisible; }
    void SetIsVisible(bool v);
    bool IsCollapsed() const { return _isCollapsed; }
    void SetIsCollapsed(bool v);
    // A collapsed group gives false, but true while a search runs, and false again once the search
    // text is cleared.
    bool ShowRows() const { return !_isCollapsed || _filtering; }
    // Follows the collapsed state alone, so it still points right while a search holds the group
    // open.
    QString Chevron() const { return _isCollapsed ? QStringLiteral("\u25B8") : QStringLiteral("\u25BE"); }

    void ApplyFilter(const QString& text);

signals:
    void IsVisibleChanged();
    void IsCollapsedChanged();
    void ShowRowsChanged();
    void ChevronChanged();

private:
    QString _title;
    ObjectList<MwLiveRowViewModel> _rows;
    bool _isVisible = true;
    bool _isCollapsed = false;
    // True while the last filter text held more than spaces.
    bool _filtering = false;
};

}  // namespace ondel::app
