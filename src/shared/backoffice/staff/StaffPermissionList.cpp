/*
 * Reads the permission list out of the server's JSON and holds the current one in a single
 * process-wide slot. Set publishes a new immutable list, and Current and Label work on whichever
 * list is published when they are called.
 */
#include "shared/backoffice/staff/StaffPermissionList.h"

#include <QSet>

#include <atomic>

namespace ondel::backoffice {

namespace {

std::shared_ptr<const QList<StaffPermissionList::Item>>& PermissionListSlot() {
    // Starts as an empty list, not a null pointer, because Current dereferences it without a
    // check, even before the first Set.
    static std::shared_ptr<const QList<StaffPermissionList::Item>> current =
        std::make_shared<const QList<StaffPermissionList::Item>>();
    return current;
}

}  // namespace

QList<StaffPermissionList::Item> StaffPermissionList::Parse(const io::JsonElement& root) {
    QList<Item> out;
    // Shared by both arrays, so a key already taken from "checklist" is dropped when "other"
    // repeats it.
    QSet<QString> seen;
    for (const auto& [name, checklist] : {std::pair{"checklist", true}, std::pair{"other", false}}) {
        const io::JsonElement items = root.Get(QLatin1StringView(name));
        if (!items.IsArray())
            continue;
        for (const io::JsonElement& e : items.Items()) {
            const io::JsonElement k = e.Get(QLatin1StringView("key"));
            const QString key = k.IsString() ? k.String() : QString();
            if (key.isEmpty() || seen.contains(key))
                continue;
            seen.insert(key);
            const io::JsonElement l = e.Get(QLatin1StringView("label"));
            const QString label = l.IsString() ? l.String() : QString();
            out.append(Item{key, label.isEmpty() ? key : label, checklist});
        }
    }
    return out;
}

void StaffPermissionList::Set(QList<Item> items) {
    std::atomic_store(&PermissionListSlot(), std::make_shared<const QList<Item>>(std::move(items)));
}

// The loaded pointer keeps its list alive during the copy, even if Set replaces the slot
// meanwhile.
QList<StaffPermissionList::Item> StaffPermissionList::Current() { return *std::atomic_load(&PermissionListSlot()); }

QString StaffPermissionList::Label(const QString& key) {
    for (const Item& item : Current())
        if (item.Key == key)
            return item.Label;
    return key;
}

}  // namespace ondel::backoffice
