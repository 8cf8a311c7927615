#include "shared/io/SecretWipe.h"

#include <gtest/gtest.h>

using ondel::io::Wipe;

TEST(SecretWipe, ZeroesTheOnlyCopyAndLeavesSharedCopiesAlone) {
    // The only holder: its characters are overwritten where they lie, and the string is empty.
    QString only = QString::fromUtf8("hunter2-passw0rd");
    const qsizetype length = only.size();
    const QChar* at = only.constData();
    Wipe(only);
    EXPECT_TRUE(only.isEmpty());
    EXPECT_EQ(only.constData(), at);
    for (qsizetype i = 0; i < length; ++i)
        EXPECT_EQ(at[i].unicode(), 0) << i;

    QByteArray bytes("cookie-value-123");
    const char* raw = bytes.constData();
    Wipe(bytes);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(QByteArray(raw, 16), QByteArray(16, '\0'));

    // A copy shared with another holder is let go without changing that holder's value.
    QString first = QString::fromUtf8("shared-secret");
    const QString second = first;
    Wipe(first);
    EXPECT_TRUE(first.isEmpty());
    EXPECT_EQ(second, QStringLiteral("shared-secret"));

    // Read-only text and empty strings are simply emptied.
    QString literal = QStringLiteral("literal");
    Wipe(literal);
    EXPECT_TRUE(literal.isEmpty());
    QString none;
    Wipe(none);
    EXPECT_TRUE(none.isEmpty());
}
