#pragma once

#include "app/viewmodels/MarketWatchViewModel.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace ondel::app {

// The market watch as the view draws it: group headers and the rows they show, in one flat list, so
// that the list view makes delegates only for what is on screen. A tick never touches this list; it
// changes when groups are rebuilt, collapsed, expanded or filtered (rebuilt once per burst of changes).
class MwDisplayRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ondel::app::MarketWatchViewModel* source READ Source WRITE SetSource NOTIFY SourceChanged FINAL)
public:
    enum Roles { IsHeaderRole = Qt::UserRole + 1, GroupRole, RowRole };

    explicit MwDisplayRows(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    MarketWatchViewModel* Source() const { return _list; }
    void SetSource(MarketWatchViewModel* list);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Builds the flat list now; changes otherwise land on the next turn of the event loop.
    void Rebuild();

signals:
    void SourceChanged();

private:
    struct Entry {
        MwLiveGroupViewModel* Group = nullptr;
        MwLiveRowViewModel* Row = nullptr;
        bool operator==(const Entry&) const = default;
    };
    void Schedule();
    void Watch(MwLiveGroupViewModel* group);

    QPointer<MarketWatchViewModel> _list;
    QList<QMetaObject::Connection> _links;
    QList<Entry> _entries;
    bool _pending = false;
};

}  // namespace ondel::app
