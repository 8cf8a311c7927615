#pragma once

#include "shared/io/Json.h"

#include <QList>
#include <QString>

#include <memory>

namespace ondel::backoffice {

// The staff permissions the server knows, with their labels, and the one list the back office last loaded.
class StaffPermissionList {
public:
    struct Item {
        QString Key;
        QString Label;          // never empty: the key when the server gives none
        bool Checklist = false; // offered as a checkbox of the staff editor

        bool operator==(const Item&) const = default;
    };

    // "checklist" items first, then "other"; empty keys and repeated keys (the first wins) are left out.
    static QList<Item> Parse(const io::JsonElement& root);
    // Replaces the current list at once; readers on any thread see the old or the new list whole.
    static void Set(QList<Item> items);
    static QList<Item> Current();
    static bool Loaded() { return !Current().isEmpty(); }
    // The label of the key in the current list, else the key itself.
    static QString Label(const QString& key);
};

}  // namespace ondel::backoffice
