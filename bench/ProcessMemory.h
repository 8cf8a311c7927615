#pragma once

// A process's resident memory, read from /proc, for the memory benchmarks.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace ondel::bench {

// Resident megabytes of the process (this one when pid is 0); 0 when it cannot be read.
inline double RssMb(qint64 pid = 0) {
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

}  // namespace ondel::bench
