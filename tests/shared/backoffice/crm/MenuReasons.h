#pragma once

#include "shared/backoffice/framework/EntityMenu.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace ondel::test {

// Each item of a menu as "id: reason" ("id" alone when enabled); an item is enabled exactly when it has no reason.
inline QStringList MenuReasons(const backoffice::EntityMenuDef& m) {
    QStringList out;
    for (const backoffice::EntityMenuItem& it : m.Items) {
        EXPECT_EQ(it.Enabled, it.Reason.isEmpty()) << it.Id.toStdString();
        out << (it.Reason.isEmpty() ? it.Id : it.Id + QStringLiteral(": ") + it.Reason);
    }
    return out;
}

}  // namespace ondel::test
