/*
 * Shows dialogs as window-modal coroutines, keeps them centred over their owner and limits their
 * size. ShowDialogCentred clears the result stored on the window, hooks up the placement, shows
 * the dialog and suspends until a watch reports it hidden or destroyed. Done stores the result
 * before it closes the window, so the resumed coroutine finds it there. Placement is calculated in
 * device pixels and turned back into the dialog's own units at the last step.
 */
#include "shared_ui/DialogHost.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QCoroSignal>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ondel::ui {
namespace {

// The dynamic property on the dialog window that carries the result from Done to
// ShowDialogCentred; left unset, it reads as false.
constexpr const char* kResult = "ondelDialogResult";

// Tells once when a dialog window is hidden or destroyed.
class DialogWatch : public QObject {
    Q_OBJECT
public:
    explicit DialogWatch(QWindow* dialog) {
        connect(dialog, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible)
                Finish();
        });
        connect(dialog, &QObject::destroyed, this, &DialogWatch::Finish);
    }
signals:
    void Finished();

private:
    void Finish() {
        // A window that is hidden and then destroyed reports both; only the first may end the
        // wait.
        if (_done)
            return;
        _done = true;
        emit Finished();
    }
    bool _done = false;
};

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int HalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

QRectF Px(const QRect& r, double scale) { return {r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale}; }

}  // namespace

QPoint DialogPlacement::Centre(double ownerX, double ownerY, double ownerWidth, double ownerHeight, double workX,
                               double workY, double workWidth, double workHeight, double dialogWidth,
                               double dialogHeight, bool overWorkArea) {
    double x = (overWorkArea ? workX + workWidth / 2 : ownerX + ownerWidth / 2) - dialogWidth / 2;
    double y = (overWorkArea ? workY + workHeight / 2 : ownerY + ownerHeight / 2) - dialogHeight / 2;
    // The lower bound is applied last, so a dialog larger than the work area keeps its top left
    // corner in view. With a work area from 0 to 1000 and a dialog 1200 wide, the upper limit is
    // -200 and the result 0.
    x = std::max(workX, std::min(x, workX + workWidth - dialogWidth));
    y = std::max(workY, std::min(y, workY + workHeight - dialogHeight));
    return {HalfEven(x), HalfEven(y)};
}

double DialogFit::MinWidth(double width, double currentMinWidth) {
    if (!std::isfinite(width) || width <= 0)
        return currentMinWidth;
    // A dialog may shrink to 80% of its width, but not below its current minimum, and the minimum
    // never exceeds the width itself. Width 500 with a minimum of 300 gives 400; with a minimum of
    // 600 it gives 500.
    return std::min(width, std::max(currentMinWidth, 0.8 * width));
}

std::optional<double> DialogFit::MaxHeight(double workHeightPx, double scaling) {
    // A work area of 1080 pixels at scaling 1.5 is 720 units high and gives a cap of 696. At 200
    // units or less there is no cap.
    const double h = workHeightPx / (scaling > 0 ? scaling : 1);
    if (h > 200)
        return h - 24;
    return std::nullopt;
}

void DialogFit::Apply(QWindow* window, double minHeight) {
    if (!window)
        return;
    window->setFlag(Qt::WindowMaximizeButtonHint, false);
    window->setMinimumWidth(static_cast<int>(MinWidth(window->width(), window->minimumWidth())));
    window->setMinimumHeight(static_cast<int>(std::max<double>(window->minimumHeight(), minHeight)));
    QPointer<QWindow> guard(window);
    // The cap is taken at each showing, from the screen the window is on by then.
    QObject::connect(window, &QWindow::visibleChanged, window, [guard](bool visible) {
        if (visible && guard)
            CapToScreen(guard);
    });
}

void DialogFit::CapToScreen(QWindow* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // availableGeometry is already in device-independent units.
    if (auto max = MaxHeight(screen->availableGeometry().height(), 1))
        window->setMaximumHeight(static_cast<int>(*max));
}

void DialogHost::Place(QWindow* dialog, QWindow* owner) {
    if (!dialog || !owner)
        return;
    const double ownerScale = owner->devicePixelRatio();
    const double dialogScale = dialog->devicePixelRatio();
    QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QRectF ownerRect = Px(owner->frameGeometry(), ownerScale);
    // Without a screen the owner's own rectangle bounds the dialog.
    const QRectF work = screen ? Px(screen->availableGeometry(), screen->devicePixelRatio()) : ownerRect;
    const QSize frame = dialog->frameGeometry().size().isValid() ? dialog->frameGeometry().size() : dialog->size();
    const QPoint pos = DialogPlacement::Centre(ownerRect.x(), ownerRect.y(), ownerRect.width(), ownerRect.height(),
                                               work.x(), work.y(), work.width(), work.height(),
                                               frame.width() * dialogScale, frame.height() * dialogScale,
                                               owner->visibility() == QWindow::Minimized);
    // The position is in device pixels, while the window expects its own units: 300 at a ratio of
    // 1.5 becomes 200.
    dialog->setFramePosition(QPoint(HalfEven(pos.x() / dialogScale), HalfEven(pos.y() / dialogScale)));
}

void DialogHost::Hook(QWindow* dialog, QWindow* owner) {
    if (!dialog || !owner)
        return;
    dialog->setTransientParent(owner);
    QPointer<QWindow> d(dialog), o(owner);
    auto place = [d, o] {
        if (d && o)
            Place(d, o);
    };
    QObject::connect(dialog, &QWindow::visibleChanged, dialog, [d, place](bool visible) {
        if (!visible)
            return;
        place();
        // Placed once more from the event loop, because the frame's size may be known only after
        // the window has been shown.
        QTimer::singleShot(0, d, place);
    });
    // A change of size moves the centre, so the dialog is placed again.
    QObject::connect(dialog, &QWindow::widthChanged, dialog, place);
    QObject::connect(dialog, &QWindow::heightChanged, dialog, place);
}

QCoro::Task<DialogResult> DialogHost::ShowDialogCentred(QWindow* dialog, QWindow* owner) {
    if (!dialog || !owner)
        co_return DialogResult::Cancelled;
    QPointer<QWindow> guard(dialog);
    // A result left from an earlier showing would otherwise turn a caption close into Accepted.
    dialog->setProperty(kResult, QVariant());
    Hook(dialog, owner);
    dialog->setModality(Qt::WindowModal);
    DialogWatch watch(dialog);
    dialog->show();
    // The watch reports only a later change: if the dialog was already closed again during show(),
    // waiting here would never end.
    if (dialog->isVisible())
        co_await qCoro(&watch, &DialogWatch::Finished);
    // A dialog destroyed while it was open leaves the guard null and counts as cancelled.
    const bool accepted = guard && guard->property(kResult).toBool();
    co_return accepted ? DialogResult::Accepted : DialogResult::Cancelled;
}

void DialogHost::Done(QWindow* dialog, bool accepted) {
    if (!dialog)
        return;
    // Must come before close(), which hides the window and so ends the wait that reads this value.
    dialog->setProperty(kResult, accepted);
    dialog->close();
}

}  // namespace ondel::ui

#include "DialogHost.moc"
