#pragma once

#include "app/viewmodels/KeyRow.h"
#include "app/viewmodels/ValueListModel.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <utility>

namespace ondel::app {

// The "Symbol details" card: a heading, label and value rows, and a footnote; built once when it opens.
class SymbolSpecViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the main window")
    Q_PROPERTY(QString title READ Title NOTIFY TitleChanged FINAL)
    Q_PROPERTY(ondel::app::ValueListModel* rows READ RowsModel CONSTANT FINAL)
    Q_PROPERTY(QString note READ Note NOTIFY NoteChanged FINAL)
public:
    explicit SymbolSpecViewModel(QObject* parent = nullptr) : QObject(parent) {}
    // Any list of facts: every row gets the colour key "default".
    SymbolSpecViewModel(const QString& title, const QList<std::pair<QString, QString>>& rows, const QString& note, QObject* parent = nullptr);

    QString Title() const { return _title; }
    QString Note() const { return _note; }
    ValueList<KeyRow>& Rows() { return _rows; }
    ValueListModel* RowsModel() { return &_rows; }
    QStringList RowLabels() const;

signals:
    void TitleChanged();
    void NoteChanged();

private:
    QString _title;
    ValueList<KeyRow> _rows;
    QString _note;
};

}  // namespace ondel::app
