/*
 * Turns edits into queued previews, runs the save as a coroutine and settles what a close means.
 * The saving, saved and closed flags decide together which signal follows: a close reverts
 * previews not yet saved, and Finished waits until no save is running.
 */
#include "shared_ui/chartsettings/ChartSettingsDialog.h"

#include <QPointer>

#include <exception>

namespace ondel::chartsettings {

ChartSettingsDialog::ChartSettingsDialog(SaveOperation save, charting::ChartVisualSettings current, LateOutcome late,
                                         QObject* parent)
    : QObject(parent), _save(std::move(save)), _current(std::move(current)), _late(std::move(late)),
      _vm(new ChartSettingsViewModel(_current, this)) {
    connect(_vm, &ChartSettingsViewModel::Changed, this, &ChartSettingsDialog::QueuePreview);
}

void ChartSettingsDialog::QueuePreview() {
    if (_previewQueued)
        return;
    _previewQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Reset before sending, so an edit made while Preview is handled queues another one.
            _previewQueued = false;
            SendPreview();
        },
        Qt::QueuedConnection);
}

void ChartSettingsDialog::SendPreview() {
    // Checked on delivery, not when queued: a save or close may have come in between, and a late
    // preview would undo its effect.
    if (_saved || _closed || _vm->InvalidFields())
        return;
    _previewed = true;
    ++_previewCount;
    emit Preview(_vm->ToSettings(_current));
}

void ChartSettingsDialog::save() {
    if (_saving || _saved)
        return;
    SaveAsync();
}

void ChartSettingsDialog::SetSaving(bool saving) {
    if (_saving == saving)
        return;
    _saving = saving;
    emit SavingChanged();
}

QCoro::Task<void> ChartSettingsDialog::SaveAsync() {
    if (const auto invalid = _vm->InvalidFields()) {
        _vm->SetStatus(*invalid);
        co_return;
    }
    const charting::ChartVisualSettings edited = _vm->ToSettings(_current);
    _vm->SetStatus(QStringLiteral("saving…"));
    SetSaving(true);
    // The dialog can be destroyed while the save is awaited. Once this has expired, no member may
    // be touched.
    const std::weak_ptr<int> life = _life;
    std::optional<QString> failure;
    try {
        auto task = _save(edited);
        failure = co_await std::move(task);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("the save stopped unexpectedly");
    }
    if (life.expired())
        co_return;
    SetSaving(false);
    if (failure) {
        const QString text = QStringLiteral("FAILED · ") + *failure;
        _vm->SetStatus(text);
        // Closed while saving: the window is gone, so the outcome goes where the opener shows it.
        if (_closed) {
            if (_late)
                _late(text);
            emit Finished();
        }
        co_return;
    }
    _vm->SetStatus(QStringLiteral("saved"));
    // Set before the signals, because CloseRequested can lead straight into closed(), which would
    // otherwise emit Reverted.
    _saved = true;
    emit Saved(edited);
    if (_closed)
        emit Finished();
    else
        emit CloseRequested();
}

void ChartSettingsDialog::closed() {
    if (_closed)
        return;
    _closed = true;
    // A close during a save reverts too; if that save then succeeds, Saved follows with the edited
    // settings.
    if (!_saved && _previewed)
        emit Reverted();
    if (!_saving)
        emit Finished();
}

}  // namespace ondel::chartsettings
