#pragma once

#include "shared/client/UpdateRequired.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ondel::app {

// What the update-required card shows of its flow. The flow may change on a worker thread; the card's copy is
// refreshed on the UI thread.
class UpdateRequiredViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(QString title READ Title CONSTANT FINAL)
    Q_PROPERTY(QString line READ Line NOTIFY Changed FINAL)
    Q_PROPERTY(QString secondLine READ SecondLine NOTIFY Changed FINAL)
    Q_PROPERTY(QString errorLine READ ErrorLine NOTIFY Changed FINAL)
    Q_PROPERTY(bool showRetry READ ShowRetry NOTIFY Changed FINAL)
    Q_PROPERTY(bool showProgress READ ShowProgress NOTIFY Changed FINAL)
    Q_PROPERTY(int percent READ Percent NOTIFY Changed FINAL)
    Q_PROPERTY(QString footer READ Footer CONSTANT FINAL)
public:
    UpdateRequiredViewModel(client::UpdateRequiredFlow* flow, QString footer, QObject* parent = nullptr);

    QString Title() const { return client::UpdateRequiredFlow::Title; }
    QString Line() const { return _line; }
    QString SecondLine() const { return _secondLine; }
    QString ErrorLine() const { return _errorLine; }
    bool ShowRetry() const { return _showRetry; }
    bool ShowProgress() const { return !_showRetry; }
    // -1 while no percentage is known (the bar runs indeterminate).
    int Percent() const { return _percent; }
    QString Footer() const { return _footer; }
    client::UpdateRequiredFlow* Flow() const { return _flow; }

    Q_INVOKABLE void retry();
    Q_INVOKABLE void close() { emit CloseRequested(); }

    // Reads the flow again; on the UI thread.
    void Refresh();

signals:
    void Changed();
    void CloseRequested();

private:
    QPointer<client::UpdateRequiredFlow> _flow;
    QString _footer;
    QString _line, _secondLine, _errorLine;
    bool _showRetry = false;
    int _percent = -1;
};

}  // namespace ondel::app
