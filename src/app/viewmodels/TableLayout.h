/*
 * Declares the observable state of one table's columns: a list that QML reads as a model, an index
 * from key to column, and switches that each have their own change signal. Fit takes the room
 * available and optional content minimums. Refit passes the stored pair to Fit, so a fit can be
 * repeated without the caller supplying them again. Save and Load exchange the layout as a map of
 * strings. Row view models such as TransactionRowViewModel hold the layout by shared pointer.
 */
#pragma once

#include "app/viewmodels/ColumnDef.h"
#include "app/viewmodels/ObjectListModel.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace ondel::app {

// The column layout of one dock table: columns in display order, their widths and visibility, auto-fit,
// and the saved form kept in the settings. Fitting and resizing set the widths.
class TableLayout : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ Name CONSTANT FINAL)
    Q_PROPERTY(ondel::app::ObjectListModel* columns READ ColumnsModel CONSTANT FINAL)
    Q_PROPERTY(bool autoFit READ AutoFit WRITE SetAutoFit NOTIFY AutoFitChanged FINAL)
    Q_PROPERTY(bool tight READ Tight WRITE SetTight NOTIFY TightChanged FINAL)
    Q_PROPERTY(bool pencilRoom READ PencilRoom WRITE SetPencilRoom NOTIFY PencilRoomChanged FINAL)
public:
    using ContentMinimums = QHash<QString, double>;
    using Entries = QMap<QString, QString>;

    struct Options {
        QStringList NarrowFirst;
        int Version = 1;
        QStringList ResetOnUpgrade;
        bool ResetOrderOnUpgrade = false;
    };

    TableLayout(const QString& name, const QList<std::shared_ptr<ColumnDef>>& columns, const Options& options,
                QObject* parent = nullptr);
    // Options{} cannot serve as a default argument above, because the nested struct's member
    // initializers are not usable until the enclosing class is complete; this overload lets
    // callers leave the options out.
    TableLayout(const QString& name, const QList<std::shared_ptr<ColumnDef>>& columns);

    static std::shared_ptr<TableLayout> Positions();
    static std::shared_ptr<TableLayout> Pending();
    static std::shared_ptr<TableLayout> Orders();
    static std::shared_ptr<TableLayout> History();
    static std::shared_ptr<TableLayout> Log();
    static std::shared_ptr<TableLayout> Balance();

    QString Name() const { return _name; }
    ObjectList<ColumnDef>& Columns() { return _columns; }
    const ObjectList<ColumnDef>& Columns() const { return _columns; }
    // The model is a member of the layout: the pointer is valid only as long as the layout lives,
    // and must not be deleted.
    ObjectListModel* ColumnsModel() { return &_columns; }
    // The column of the key, letter case ignored; one shared hidden placeholder "?" for an unknown key.
    Q_INVOKABLE ondel::app::ColumnDef* item(const QString& key) const;
    ColumnDef* Item(const QString& key) const;
    static ColumnDef* Placeholder();

    bool AutoFit() const { return _autoFit; }
    void SetAutoFit(bool value);
    bool Tight() const { return _tight; }
    void SetTight(bool value);
    bool PencilRoom() const { return _pencilRoom; }
    void SetPencilRoom(bool value);
    const QStringList& NarrowFirst() const { return _options.NarrowFirst; }
    int Version() const { return _options.Version; }

    double TotalWidth() const;
    double MinTotalWidth() const;

    void Fit(double available, const std::optional<ContentMinimums>& minimums);
    // The layout has no field for the start widths, so the caller must keep them and pass them
    // with each call.
    void ResizeWithin(ColumnDef* column, double newWidth, const QHash<ColumnDef*, double>& startWidths);
    bool Move(const QString& key, int target);
    void RestoreOrder(const QStringList& keys);
    void ResetDefaults();
    void Load(const std::optional<Entries>& entries);
    // QMap iterates sorted by key, so the display order cannot be read from the sequence of the
    // entries.
    Entries Save() const;

signals:
    void Changed();
    void AutoFitChanged();
    void TightChanged();
    void PencilRoomChanged();
    // A cell's text outgrew a column fitted to its texts: the table needs measuring again.
    void TextOutgrown();

private:
    void OnColumnNotified(const QString& property);
    // Before a width and minimums have been stored, this passes 0 and no minimums.
    void Refit() { Fit(_available, _minimums); }
    QList<ColumnDef*> VisibleColumns() const;
    double ContentFloor(const ColumnDef* c) const;
    double ColumnFloor(const ColumnDef* c) const;
    double SqueezeMinimum(const ColumnDef* c) const;
    void RaiseToContentFloors(const QList<ColumnDef*>& visible);
    void Squeeze(double available, const QList<ColumnDef*>& visible);
    void ScaleInto(const QList<ColumnDef*>& columns, const QHash<ColumnDef*, double>& weights, double available);
    int IndexOfExact(const QString& key) const;

    QString _name;
    ObjectList<ColumnDef> _columns;
    // Plain pointers that keep nothing alive: an entry is usable only while its column is owned
    // elsewhere.
    QHash<QString, ColumnDef*> _byKey;
    QStringList _defaultOrder;
    Options _options;
    bool _autoFit = true;
    bool _tight = false;
    bool _pencilRoom = true;
    double _available = 0;
    // Empty optional and empty hash are different states: no minimums given, against minimums
    // given for no column.
    std::optional<ContentMinimums> _minimums;
    bool _loading = false;
};

}  // namespace ondel::app
