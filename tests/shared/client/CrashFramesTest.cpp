/*
 * Checks that crash report lines get readable function names: the program's own frames from the
 * symbol table in its file, exported functions by demangling the name already in the line. The
 * test turns the address of a probe function into a file offset, builds a report around it and
 * compares the output of CrashFrames::Name line by line.
 */
#include "shared/client/CrashFrames.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

using namespace ondel::client;

namespace {

// A function of this program that no table but its file's own names.
[[gnu::noinline]] int CrashFramesProbe(int x) {
    asm volatile("");
    return x * 3 + 1;
}

// Where the function sits in the program's file, as a backtrace writes it ("+0x…" from the load bias).
quint64 FileOffsetOf(const void* address) {
    Dl_info info{};
    link_map* map = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map)
        return 0;
    // Subtracting the load bias gives an offset that stays the same wherever the program is
    // loaded.
    return quint64(reinterpret_cast<quintptr>(address) - map->l_addr);
}

QString Frame(const QString& file, const QString& inside) { return file + "(" + inside + ")[0x1234]"; }

}  // namespace

TEST(CrashFrames, NamesTheProgramsOwnFramesFromItsFileAndDemanglesTheExportedOnes) {
    const QString program = QCoreApplication::applicationFilePath();
    const quint64 probe = FileOffsetOf(reinterpret_cast<const void*>(&CrashFramesProbe));
    ASSERT_GT(probe, 0u);
    // Four bytes into the probe, so the expected name ends in "+0x4".
    const QString at = QStringLiteral("+0x%1").arg(probe + 4, 0, 16);
    const QString qt = Frame("/lib/libQt6Core.so.6", "_ZN16QCoreApplication4execEv+0x98");
    const QString libc = Frame("/lib/libc.so.6", "+0x3c050");
    const QString probeName = " (anonymous namespace)::CrashFramesProbe(int)+0x4";
    const QDateTime afterBuild = QFileInfo(program).lastModified().addSecs(60);
    struct Case {
        const char* what;
        QString file;
        QDateTime crashedAt;
        bool named;
    };
    // A relative path is matched by its file name. In the last row the file is newer than the
    // crash, so its symbols may no longer fit the offsets and no name is added.
    const Case cases[] = {
        {"the program by its path", program, afterBuild, true},
        {"argv[0] of a run started from another folder", "./" + QFileInfo(program).fileName(), afterBuild, true},
        {"argv[0] of another program", "./another-program", afterBuild, false},
        {"a file changed after the crash", program, afterBuild.addSecs(-3600 * 24 * 365), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString report = "signal: SIGSEGV (invalid memory access)\nbacktrace:\n" + Frame(c.file, at) + "\n" +
                               libc + "\n" + qt + "\n" + Frame(c.file, at) + "\n";
        const QStringList lines = CrashFrames::Name(report, c.crashedAt, program).split('\n');
        // Six lines of text, plus the empty piece after the final newline.
        ASSERT_EQ(lines.size(), 7);
        EXPECT_EQ(lines[0], "signal: SIGSEGV (invalid memory access)");
        EXPECT_EQ(lines[2], Frame(c.file, at) + (c.named ? probeName : QString()));
        EXPECT_EQ(lines[3], libc);
        // Expected in every row, since demangling doesn't need the program's file.
        EXPECT_EQ(lines[4], qt + " QCoreApplication::exec()+0x98");
        EXPECT_EQ(lines[5], lines[2]);
    }
    // A report without a backtrace, and a file with no symbol table, name nothing.
    EXPECT_EQ(CrashFrames::Name("signal: SIGILL\n", afterBuild, program), "signal: SIGILL\n");
    EXPECT_FALSE(CrashFrames::Lookup("/proc/self/status", {probe})[0].has_value());
}
