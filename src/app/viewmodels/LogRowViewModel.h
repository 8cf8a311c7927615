#pragma once

#include "app/viewmodels/TableLayout.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <memory>

namespace ondel::app {

// One journal line of the log table, a value: equal when its texts are equal and it shares the layout.
struct LogRowViewModel {
    Q_GADGET
    Q_PROPERTY(QString time MEMBER Time FINAL)
    Q_PROPERTY(QString message MEMBER Message FINAL)
    Q_PROPERTY(QString source MEMBER Source FINAL)
    Q_PROPERTY(QString shown READ Shown FINAL)
    Q_PROPERTY(QString execText READ ExecText FINAL)
    Q_PROPERTY(QString sourceText READ SourceText FINAL)
    Q_PROPERTY(QString timeText READ TimeText FINAL)
public:
    LogRowViewModel() = default;
    LogRowViewModel(const QString& time, const QString& message, const QString& source)
        : Time(time), Message(message), Source(source), Layout(TableLayout::Log()) {}

    QString Time;
    QString Message;
    QString Source;
    std::shared_ptr<TableLayout> Layout;

    QString Shown() const;
    QString ExecText() const;
    QString SourceText() const;
    QString TimeText() const { return TimeTextAt(QDateTime::currentDateTimeUtc()); }
    // "HH:mm:ss" for a line of today in the display zone, else "dd MMM HH:mm:ss".
    QString TimeTextAt(const QDateTime& nowUtc) const;

    bool operator==(const LogRowViewModel& other) const {
        return Time == other.Time && Message == other.Message && Source == other.Source && Layout == other.Layout;
    }
};

}  // namespace ondel::app

Q_DECLARE_METATYPE(ondel::app::LogRowViewModel)
