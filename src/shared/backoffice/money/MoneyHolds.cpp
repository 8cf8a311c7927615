// The staff money holds of the signed-in staff member: read before each press, written with every change, so that
// a back-office client made again finds what the last one left unknown.
#include "shared/backoffice/money/HeldMoney.h"
#include "shared/backoffice/money/MoneyDecisions.h"

#include "shared/api/PlainError.h"
#include "shared/client/BrandStore.h"

namespace ondel::backoffice {

namespace {

void MoneyHoldsLog(const QString& line) {
    if (auto log = api::PlainError::RawLog())
        log(QStringLiteral("held money: ") + line);
}

// What a guard holds laid over what a file holds: the guard's own entries win.
void MoneyHoldsMerge(HeldMoney& into, const QHash<QString, MoneyLost>& kept, const QHash<QString, QString>& undecided) {
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        into.Changes.insert(it.key(), it.value());
    for (auto it = undecided.cbegin(); it != undecided.cend(); ++it)
        into.Decisions.insert(it.key(), it.value());
}

}  // namespace

QString MoneyOnce::DataFolder() { return client::AppDataFolder::Dir(); }

void MoneyOnce::UseHoldsOf(BackOfficeClient& client) {
    const QString staff = client.SignedInEmail();
    const QString file = _folder.isEmpty() || staff.isEmpty() ? QString() : HeldMoney::PathFor(_folder, client.Api().Host(), staff);
    if (file != _file) {
        // Another staff member's holds, or another server's, are never these.
        Kept.clear();
        Undecided.clear();
        _file = file;
        _readFirst = _readMade = _unsaved = false;
    }
    if (_file.isEmpty())
        return;
    const auto loaded = HeldMoney::Load(_file);
    if (!loaded.Value) {
        // What this guard holds stays; what the file held is not known.
        MoneyHoldsLog(loaded.Problem);
        _readFirst = _readFirst || !_readMade;
        return;
    }
    HeldMoney held = *loaded.Value;
    const bool fromBackup = loaded.From == io::SafeJsonFile::Source::Backup;
    if (fromBackup)
        MoneyHoldsLog(QStringLiteral("read from the backup: ") + loaded.Problem);
    if (_unsaved)
        MoneyHoldsMerge(held, Kept, Undecided);
    _readFirst = _readFirst || (held.ReadFirst && !_readMade);
    Kept = held.Changes;
    Undecided = held.Decisions;
    // A backup put back in the file's place reads whole the next time: it keeps saying it was not read in full.
    if (fromBackup || _unsaved)
        Write([](HeldMoney&) {});
}

void MoneyOnce::Write(const std::function<void(HeldMoney&)>& change) {
    HeldMoney held;
    if (!_file.isEmpty()) {
        const auto loaded = HeldMoney::Load(_file);
        if (loaded.Value)
            held = *loaded.Value;
        if (!loaded.Value || loaded.From == io::SafeJsonFile::Source::Backup || _unsaved)
            MoneyHoldsMerge(held, Kept, Undecided);
    } else {
        MoneyHoldsMerge(held, Kept, Undecided);
    }
    change(held);
    held.ReadFirst = _readFirst;
    Kept = held.Changes;
    Undecided = held.Decisions;
    if (_file.isEmpty())
        return;
    const auto saved = HeldMoney::Save(_file, held);
    _unsaved = !saved.Ok;
    if (!saved.Ok)
        MoneyHoldsLog(QStringLiteral("could not be saved (") + saved.Error + QStringLiteral("): a client made again would not know them"));
}

void MoneyOnce::Keep(const QString& key, const MoneyLost& lost) {
    Write([&](HeldMoney& held) { held.Changes.insert(key, lost); });
}

void MoneyOnce::Settle(const QString& key) {
    if (Kept.contains(key))
        Write([&](HeldMoney& held) { held.Changes.remove(key); });
}

void MoneyOnce::KeepDecision(const QString& key, const QString& action) {
    Write([&](HeldMoney& held) { held.Decisions.insert(key, action); });
}

void MoneyOnce::SettleDecision(const QString& key) {
    if (Undecided.contains(key))
        Write([&](HeldMoney& held) { held.Decisions.remove(key); });
}

void MoneyOnce::ReadMade() {
    _readFirst = false;
    _readMade = true;
    Write([](HeldMoney&) {});
}

}  // namespace ondel::backoffice
