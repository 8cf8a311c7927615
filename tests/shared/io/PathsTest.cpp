/*
 * Creates folders and files through the helpers and reads the resulting permission bits back from
 * the system with stat. New items must belong to the owner alone, while a rewrite must respect a
 * mode set later.
 */
#include "shared/io/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace ondel::io;

namespace {

int ModeOf(const QString& path) {
    struct stat st {};
    // A path that can't be examined gives -1, which matches no real mode, so a missing file fails
    // the comparison.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

}  // namespace

TEST(PrivateFiles, FoldersAndNewFilesAreTheOwnersOnlyAndAWholeWriteKeepsTheMode) {
    QTemporaryDir tmp;
    const QString folder = tmp.filePath("a/b/c");
    ASSERT_TRUE(MakePrivateFolder(folder));
    // The parents made on the way must be private too, not just the last folder.
    for (const QString& made : {tmp.filePath("a"), tmp.filePath("a/b"), folder})
        EXPECT_EQ(ModeOf(made), 0700) << made.toStdString();
    EXPECT_TRUE(MakePrivateFolder(folder)) << "an existing folder is fine";

    const QString log = JoinPath(folder, "x.log");
    QFile f(log);
    ASSERT_TRUE(OpenPrivate(f, QIODevice::Append));
    f.write("a\n");
    f.close();
    EXPECT_EQ(ModeOf(log), 0600);

    const QString whole = JoinPath(folder, "w.txt");
    ASSERT_TRUE(WriteWholeFile(whole, "one"));
    EXPECT_EQ(ModeOf(whole), 0600);
    // The user's own choice of mode survives a rewrite.
    ASSERT_TRUE(QFile::setPermissions(whole, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(WriteWholeFile(whole, "two"));
    EXPECT_EQ(ModeOf(whole), 0640);
    QFile check(whole);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), "two");
}
