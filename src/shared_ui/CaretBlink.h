#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace ondel::ui {

// A text box's caret blink: lit and dark for half the platform's flash time each, turning on the wall clock's
// half-period beats, so that every caret on screen and the window clock's second change in one frame. A wake
// (a key, a move of the cursor) lights it for at least a full half period, to the next beat after that.
class CaretBlink : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ Running WRITE SetRunning NOTIFY runningChanged)
    Q_PROPERTY(bool lit READ Lit NOTIFY litChanged)
public:
    explicit CaretBlink(QObject* parent = nullptr);

    bool Running() const { return _running; }
    void SetRunning(bool running);
    bool Lit() const { return _lit; }
    Q_INVOKABLE void wake();

signals:
    void runningChanged();
    void litChanged();

private:
    qint64 HalfMs() const;
    void SetLit(bool lit);
    void Turn();

    QTimer _timer;
    bool _running = false;
    bool _lit = true;
};

}  // namespace ondel::ui
