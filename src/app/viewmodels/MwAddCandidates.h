#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <utility>

namespace ondel::app {

// The list of the add-symbol popup: every symbol that can join the watchlist, narrowed by the popup's
// search text (symbol or description, any case).
class MwAddCandidates : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList items READ Items NOTIFY ItemsChanged FINAL)
    Q_PROPERTY(bool emptyShown READ EmptyShown NOTIFY ItemsChanged FINAL)
    Q_PROPERTY(QString emptyText READ EmptyText NOTIFY ItemsChanged FINAL)
public:
    using Candidate = std::pair<QString, QString>;
    using QObject::QObject;

    void SetAll(const QList<Candidate>& all, const QString& search);
    // QML hands over a list of {symbol, description} objects.
    Q_INVOKABLE void setAll(const QVariantList& all, const QString& search);
    Q_INVOKABLE void filter(const QString& search);

    QVariantList Items() const { return _items; }
    bool EmptyShown() const { return _items.isEmpty(); }
    QString EmptyText() const;

signals:
    void ItemsChanged();

private:
    QList<Candidate> _all;
    QVariantList _items;
};

}  // namespace ondel::app
