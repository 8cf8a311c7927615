/*
 * Shows an item as a card over a window and decides whether closing it needs the user's consent.
 * ShowCore builds the card's frame once, hands it to the window's OverlayHost and keeps the
 * handle; Escape comes back through that handle and ends in either a close or a ConfirmOverlay.
 * While the card is open, two event filters watch presses and keys to mark it touched, which
 * counts as dirty unless a dirty value was set. The handle's Closed signal leads to the card's
 * own, on which ShowAsync waits.
 */
#include "shared_ui/overlays/DialogCard.h"

#include "shared_ui/overlays/ConfirmOverlay.h"

#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>

#include <qcoro/qcorosignal.h>

namespace ondel::ui {
namespace {

bool IsTextBox(const QQuickItem* item) {
    // Matched by class name because these types are not in Qt's public headers; derived types such
    // as TextField match too.
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
}

// Toggle buttons (check boxes, radio buttons, switches, checkable buttons) and combo boxes.
bool IsChoiceControl(const QQuickItem* item) {
    if (item->inherits("QQuickComboBox"))
        return true;
    return item->inherits("QQuickAbstractButton") && item->property("checkable").toBool();
}

}  // namespace

DialogCard::DialogCard(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemIsFocusScope, false);
    setActiveFocusOnTab(false);
    setFiltersChildMouseEvents(true);
}

DialogCard::~DialogCard() {
    // A card that goes away while shown must not leave its scrim over the window.
    if (IsOpen())
        _handle->Close();
    if (_hostWindow)
        _hostWindow->removeEventFilter(this);
    // The frame is created without a parent, so the card has to delete it.
    if (_frame)
        delete _frame.data();
}

void DialogCard::SetTitle(const QString& title) {
    if (_title == title)
        return;
    _title = title;
    emit TitleChanged();
}

void DialogCard::SetTouched(bool touched) {
    if (_touched == touched)
        return;
    _touched = touched;
    emit TouchedChanged();
    // The touched flag decides IsDirty only while no explicit value is set; after SetDirty(false),
    // a touch leaves the card undirty and DirtyChanged stays silent.
    if (!_dirty)
        emit DirtyChanged();
}

void DialogCard::SetDirty(bool dirty) {
    // An unset value equals neither true nor false, so SetDirty(false) on a fresh card is still
    // stored and overrides touches until ResetDirty.
    if (_dirty == dirty)
        return;
    _dirty = dirty;
    emit DirtyChanged();
}

void DialogCard::ResetDirty() {
    _dirty.reset();
    emit DirtyChanged();
}

void DialogCard::SetChromeless(bool value) {
    _chromeless = value;
    emit LookChanged();
}
void DialogCard::SetCloseOnScrimClick(bool value) {
    _closeOnScrimClick = value;
    emit LookChanged();
}
void DialogCard::SetScrimOpacity(double value) {
    _scrimOpacity = value;
    emit LookChanged();
}

void DialogCard::SetSteadyHeight(double value) {
    // qFuzzyCompare is relative and fails around 0, the default height, hence the 1 added to both
    // sides.
    if (qFuzzyCompare(_steadyHeight + 1, value + 1))
        return;
    _steadyHeight = value;
    if (_frame)
        _frame->setProperty("steadyHeight", value);
    emit LookChanged();
}

QCoro::Task<> DialogCard::ShowAsync(QQuickWindow* window, const QString& key) {
    QPointer<DialogCard> self(this);
    ShowCore(window, key);
    // A handler of OpenChanged may have deleted the card, and a card that did not open would never
    // emit Closed to end the wait.
    if (self && IsOpen())
        co_await qCoro(this, &DialogCard::Closed);
}

void DialogCard::show(QQuickWindow* window, const QString& key) { ShowCore(window, key); }

void DialogCard::ShowCore(QQuickWindow* window, const QString& key) {
    if (_hostWindow && _hostWindow != window)
        _hostWindow->removeEventFilter(this);
    _hostWindow = window;
    auto* host = OverlayHost::For(window);
    if (!host)
        return;
    if (!_frame) {
        QQmlComponent component(EngineFor(window, this), QUrl(QStringLiteral("qrc:/qt/qml/Ondel/Ui/Overlays/CardFrame.qml")));
        _frame = qobject_cast<QQuickItem*>(component.create());
        if (!_frame) {
            qWarning("card frame: %s", qPrintable(component.errorString()));
            return;
        }
    }
    _frame->setProperty("chromeless", Chromeless());
    _frame->setProperty("steadyHeight", SteadyHeight());
    // A negative inset counts as 0: an inset of 48 gives 64, one of -5 gives 16.
    _frame->setProperty("topMargin", std::max(0.0, host->HeaderInset()) + 16);
    _frame->setProperty("card", QVariant::fromValue<QQuickItem*>(this));

    OverlayOptions options;
    options.Key = key;
    // Escape is left to the EscapePressed handler below, which can ask about unsaved input first.
    options.DismissOnEscape = false;
    options.DismissOnScrim = CloseOnScrimClick();
    options.ScrimOpacity = ScrimOpacity();
    options.Horizontal = OverlayOptions::Align::Stretch;
    options.Vertical = OverlayOptions::Align::Stretch;
    _handle = host->Show(_frame, options);
    if (!_handle)
        return;
    window->installEventFilter(this);
    connect(_handle, &OverlayHandle::EscapePressed, this, [this](OverlayHandle*, QKeyEvent* event) {
        event->accept();
        RequestClose();
    });
    connect(_handle, &OverlayHandle::Closed, this, [this] {
        if (_hostWindow)
            _hostWindow->removeEventFilter(this);
        emit OpenChanged();
        emit Closed();
    });
    emit OpenChanged();
}

void DialogCard::requestClose() {
    if (!IsOpen())
        return;
    if (IsDirty() && _hostWindow)
        AskDiscard();
    else
        Close();
}

void DialogCard::close() {
    if (_handle)
        _handle->Close();
}

void DialogCard::AskDiscard() {
    // The flag keeps a second Escape from stacking another question; both answers clear it.
    if (!_hostWindow || _confirming)
        return;
    _confirming = true;
    auto* question = new ConfirmOverlay(
        QStringLiteral("Discard changes?"), QStringLiteral("What you entered is not saved."), QString(),
        QStringLiteral("Discard"), false,
        [this] {
            _confirming = false;
            Close();
        },
        [this] { _confirming = false; }, false, this);
    _question = question;
    // A question that was not shown gets no answer, so the flag is cleared here.
    if (!question->Show(_hostWindow)) {
        _confirming = false;
        question->deleteLater();
        return;
    }
    connect(question, &ConfirmOverlay::OpenChanged, question, [question] {
        // Deferred, because the question is still emitting this signal.
        if (!question->IsOpen())
            question->deleteLater();
    });
}

bool DialogCard::Contains(const QQuickItem* item) const {
    for (; item; item = item->parentItem())
        if (item == this)
            return true;
    return false;
}

bool DialogCard::childMouseEventFilter(QQuickItem* item, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin) {
        for (const QQuickItem* p = item; p && p != this; p = p->parentItem())
            if (IsChoiceControl(p)) {
                SetTouched(true);
                break;
            }
    }
    return false;
}

bool DialogCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _hostWindow || !IsOpen())
        return false;
    QQuickItem* source = _hostWindow->activeFocusItem();
    if (!Contains(source))
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Typing "a" or a space counts. Enter, Tab and Ctrl+C carry control characters or no text
        // and do not; Backspace and Delete are checked separately, as they change something only
        // in a text box.
        if (!text.isEmpty() && text.at(0).isPrint())
            SetTouched(true);
        else if ((key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) && IsTextBox(source))
            SetTouched(true);
    } else if (event->type() == QEvent::InputMethod) {
        // Text still being composed does not count until it is committed.
        if (!static_cast<QInputMethodEvent*>(event)->commitString().isEmpty())
            SetTouched(true);
    }
    return false;
}

}  // namespace ondel::ui
