/*
 * Shows a confirmation card in a window's overlay host and reports one answer through callbacks
 * and signals. Show builds the card from QML, wires its buttons and keeps the handle that closes
 * it. The _done flag marks the question as settled, and every path sets it before running a
 * callback. A close that finds it unset counts as a cancel, except on error cards, which just
 * close.
 */
#include "shared_ui/overlays/ConfirmOverlay.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace ondel::ui {

ConfirmOverlay::ConfirmOverlay(QObject* parent) : QObject(parent) {}

ConfirmOverlay::ConfirmOverlay(QString title, QString message, QString detail, QString acceptText, bool showToggle,
                               std::function<void()> accept, std::function<void()> cancel, bool error,
                               QObject* parent)
    : QObject(parent),
      _title(std::move(title)),
      _message(std::move(message)),
      _detail(std::move(detail)),
      _acceptText(std::move(acceptText)),
      _showToggle(showToggle),
      _error(error),
      _accept(std::move(accept)),
      _cancel(std::move(cancel)) {}

ConfirmOverlay::~ConfirmOverlay() {
    if (IsOpen()) {
        // Set first and with the handlers cut, so closing here can't run the cancel callback on an
        // object being destroyed. The usual card cleanup is cut too, hence the delete below.
        _done = true;
        disconnect(_handle, nullptr, this, nullptr);
        _handle->Close();
    }
    if (_card)
        delete _card.data();
}

OverlayHandle* ConfirmOverlay::show(QQuickItem* item) { return item ? Show(item->window()) : nullptr; }

OverlayHandle* ConfirmOverlay::Show(QQuickWindow* window) {
    auto* host = OverlayHost::For(window);
    if (!host)
        return nullptr;
    QQmlEngine* engine = EngineFor(window);
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Ondel/Ui/Overlays/ConfirmCard.qml")));
    auto* card = qobject_cast<QQuickItem*>(component.createWithInitialProperties({
        {"title", _title},
        {"message", _message},
        {"detail", _detail},
        {"acceptText", _acceptText},
        {"showToggle", _showToggle},
        {"error", _error},
    }));
    if (!card) {
        qWarning("confirm card: %s", qPrintable(component.errorString()));
        return nullptr;
    }
    // Has to be stored before the options are filled, because AcceptButton looks the button up
    // through _card.
    _card = card;
    // The signals are declared in QML and have no C++ member to point to, so the connection goes
    // by name.
    connect(card, SIGNAL(cancelClicked()), this, SLOT(dismiss()));
    connect(card, SIGNAL(acceptClicked()), this, SLOT(RunAccept()));

    OverlayOptions options;
    options.Key = QStringLiteral("confirm");
    options.DismissOnEscape = true;
    options.InitialFocus = AcceptButton();
    _handle = host->Show(card, options);
    if (!_handle) {
        delete card;
        return nullptr;
    }
    // Catches every close, whoever starts it, including Escape.
    connect(_handle, &OverlayHandle::Closed, this, [this] {
        if (!_error && !_done) {
            _done = true;
            RunCancel();
        }
        if (_card)
            _card->deleteLater();
        emit OpenChanged();
    });
    emit OpenChanged();
    return _handle;
}

QQuickItem* ConfirmOverlay::DontAsk() const {
    return _card ? _card->property("dontAsk").value<QQuickItem*>() : nullptr;
}

QQuickItem* ConfirmOverlay::AcceptButton() const {
    return _card ? _card->property("acceptButton").value<QQuickItem*>() : nullptr;
}

bool ConfirmOverlay::DontAskChecked() const {
    auto* box = DontAsk();
    return box && box->property("checked").toBool();
}

void ConfirmOverlay::RunAccept() {
    // The accept callback may delete this overlay, so the pointer is tested before any member is
    // used again.
    QPointer<ConfirmOverlay> self(this);
    if (!_error && !_done) {
        _done = true;
        if (_accept)
            _accept();
        if (!self)
            return;
        emit Accepted();
    }
    if (self && _handle)
        _handle->Close();
}

void ConfirmOverlay::RunCancel() {
    if (_cancel)
        _cancel();
    emit Cancelled();
}

void ConfirmOverlay::dismiss() {
    if (_handle)
        _handle->Close();
}

void ConfirmOverlay::closeQuietly() {
    // Marks the question as settled, so the close that follows runs no cancel.
    _done = true;
    if (_handle)
        _handle->Close();
}

// Settles the answer without closing the card; later calls do nothing.
void ConfirmOverlay::finish(bool accepted) {
    if (_done)
        return;
    _done = true;
    if (accepted) {
        if (_accept)
            _accept();
        emit Accepted();
    } else {
        RunCancel();
    }
}

}  // namespace ondel::ui
