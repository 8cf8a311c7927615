// Outside text (server answers, what the trader typed) is never read as markup: a Text element that took it as
// rich text would run its tags and load remote images. Every Text of the program's views shows plain text.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace {

// The Text elements of one QML file that do not declare their text format, as "file:line".
QStringList UndeclaredTexts(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {path + QStringLiteral(": unreadable")};
    const QString qml = QString::fromUtf8(f.readAll());
    static const QRegularExpression element(QStringLiteral(R"((?<![\w.])Text\s*\{)"));
    static const QRegularExpression plain(QStringLiteral(R"(\btextFormat\s*:\s*Text\.PlainText\b)"));
    QStringList out;
    for (auto it = element.globalMatch(qml); it.hasNext();) {
        const auto m = it.next();
        // Only the element's own members: nested elements and groups are left out.
        QString own;
        int depth = 1;
        for (qsizetype i = m.capturedEnd(); i < qml.size() && depth > 0; ++i) {
            const QChar c = qml.at(i);
            if (c == u'{')
                ++depth;
            else if (c == u'}')
                --depth;
            else if (depth == 1)
                own.append(c);
        }
        if (!plain.match(own).hasMatch())
            out << QStringLiteral("%1:%2").arg(path).arg(qml.left(m.capturedStart()).count(u'\n') + 1);
    }
    return out;
}

}  // namespace

TEST(PlainText, EveryTextOfTheViewsShowsPlainText) {
    QStringList undeclared;
    int files = 0;
    for (QDirIterator it(QStringLiteral(":/qt/qml/Ondel"), {QStringLiteral("*.qml")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        ++files;
        undeclared << UndeclaredTexts(it.next());
    }
    EXPECT_GT(files, 40) << "the views' QML is compiled in";
    EXPECT_TRUE(undeclared.isEmpty()) << undeclared.join(QLatin1Char('\n')).toStdString();
}

TEST(PlainText, TheCheckFindsATextWithoutPlainFormat) {
    QTemporaryFile f;
    ASSERT_TRUE(f.open());
    f.write("Item {\n  Text { textFormat: Text.PlainText; text: vm.a }\n  Text {\n    text: vm.b\n    Text { textFormat: Text.PlainText }\n  }\n}\n");
    f.close();
    const QStringList found = UndeclaredTexts(f.fileName());
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].endsWith(QStringLiteral(":3")));
}
