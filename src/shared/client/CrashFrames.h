#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace ondel::client {

// Names the program's own frames, which the loader cannot name: the link exports none of its code. The symbol
// table of its file is read when a report is written or a window's close is traced, never at start.
class CrashFrames {
public:
    struct Symbol {
        quint64 Start = 0;   // the function's address in the file (its load bias taken off)
        QByteArray Name;     // as the file holds it (mangled)
    };

    // The function of the file's symbol table that holds each address (relative to the file's load bias, as the
    // backtrace writes "+0x…"); none where no function does, or for every address when the file has no table.
    static std::vector<std::optional<Symbol>> Lookup(const QString& file, const std::vector<quint64>& addresses);

    // The signal report with the demangled function after each backtrace line that names one: the program's own
    // frames from the table of its file (the first frame's, the crash handler's). A relative path is the crashed
    // run's argv[0]: program names the file then, when its name is the same. A file changed after crashedAt
    // belongs to another build and names nothing.
    static QString Name(const QString& signalReport, const QDateTime& crashedAt,
                        const QString& program = QStringLiteral("/proc/self/exe"));

    // The C++ name of a mangled one; empty when it is not one.
    static QString Demangle(const QByteArray& mangled);
};

}  // namespace ondel::client
