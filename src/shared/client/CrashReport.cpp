/*
 * Turns a thrown object into report text, stores the text in a file of its own, and keeps the
 * small states that crash handling consults. Describe rethrows the captured exception to learn its
 * type and message, Format lays that out with the recent actions, and CreateFree writes the
 * finished bytes under a name built by FileName. The action ring and the loop detector each guard
 * their entries with a mutex, while DeferOnce relies on an atomic flag. Times are converted to UTC
 * before they are printed.
 */
#include "shared/client/CrashReport.h"

#include "shared/io/Paths.h"

#include <QDir>
#include <QFile>

#include <cxxabi.h>

#include <cstdlib>
#include <new>
#include <string>
#include <typeinfo>

namespace ondel::client {

namespace {

QString Demangle(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, so it is released with free, which also
    // accepts the null of a failed call. On failure the raw type name is used.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString text = status == 0 && name ? QString::fromUtf8(name) : QString::fromLatin1(type.name());
    std::free(name);
    return text;
}

QString ReportCrlf(const QStringList& lines) {
    QString out;
    for (const QString& line : lines)
        out += line + QStringLiteral("\r\n");
    return out;
}

}  // namespace

QString CrashReport::Thrown::FullText() const {
    if (!Present)
        return QStringLiteral("(none)");
    return Message.isEmpty() ? Kind : Kind + QStringLiteral(": ") + Message;
}

// An exception_ptr can't be inspected directly, so it is rethrown and sorted by the catch clauses.
// Empty thrown text becomes "unknown"; a null pointer gives a Thrown whose Present is false.
CrashReport::Thrown CrashReport::Describe(const std::exception_ptr& error) {
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return {true, Demangle(typeid(e)), QString::fromUtf8(e.what())};
    } catch (const char* text) {
        return {true, QStringLiteral("const char*"), text && *text ? QString::fromUtf8(text) : QStringLiteral("unknown")};
    } catch (const std::string& text) {
        return {true, QStringLiteral("std::string"), text.empty() ? QStringLiteral("unknown") : QString::fromStdString(text)};
    } catch (const QString& text) {
        return {true, QStringLiteral("QString"), text.isEmpty() ? QStringLiteral("unknown") : text};
    } catch (...) {
        // Works only inside a handler, where the runtime still knows the current exception. The
        // type can be null for an exception that did not come from C++.
        const std::type_info* type = abi::__cxa_current_exception_type();
        return {true, type ? Demangle(*type) : QStringLiteral("unknown"), QStringLiteral("unknown")};
    }
}

bool CrashReport::IsFatalKind(const std::exception_ptr& error) {
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // The reference keeps the dynamic type, so the exact typeid comparison leaves out classes
        // derived from bad_alloc, which a catch clause for bad_alloc would include.
        return typeid(e) == typeid(std::bad_alloc);
    } catch (...) {
        return false;
    }
}

QString CrashReport::FileName(const QString& app, const QDateTime& utc) {
    return app + QStringLiteral("-crash-") + utc.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmsszzz")) +
           QStringLiteral(".log");
}

QString CrashReport::CreateFree(const QString& folder, const QString& app, const QDateTime& utc,
                                const QByteArray& content) {
    if (!io::MakePrivateFolder(folder))
        return QString();
    const QString base = FileName(app, utc);
    // Drops the four characters of ".log" so the number goes before the extension: "x.log" is
    // followed by "x-1.log".
    const QString stem = base.left(base.size() - 4);
    for (int n = 0; n < 10000; ++n) {
        const QString name = n == 0 ? base : stem + QLatin1Char('-') + QString::number(n) + QStringLiteral(".log");
        const QString path = io::JoinPath(folder, name);
        QFile f(path);
        // NewOnly: two reports in the same millisecond, even from two threads, never share a file.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, io::PrivateFileMode)) {
            // Only a name already taken is worth another number. Any other open failure would
            // repeat for each name, so it ends the search with an empty path.
            if (f.exists())
                continue;
            return QString();
        }
        if (f.write(content) != content.size()) {
            f.close();
            return QString();
        }
        f.close();
        return path;
    }
    return QString();
}

QString CrashReport::Format(const QString& app, const QString& kind, const Thrown& error, const QString& version,
                            const QString& buildId, const QDateTime& utc, const QStringList& actions) {
    QStringList lines{
        QStringLiteral("app: ") + app,
        QStringLiteral("version: ") + version,
        QStringLiteral("buildId: ") + buildId,
        QStringLiteral("time (UTC): ") + utc.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
        QStringLiteral("kind: ") + kind,
        QString(),
        QStringLiteral("exception:"),
        error.FullText(),
        QString(),
        QStringLiteral("last actions (newest last):"),
    };
    if (actions.isEmpty())
        lines.append(QStringLiteral("(none)"));
    for (const QString& a : actions)
        lines.append(QStringLiteral("  ") + a);
    return ReportCrlf(lines);
}

QString CrashReport::StartedLine(const QString& app, const QString& version, const QString& buildId) {
    return app + QLatin1Char(' ') + version + QStringLiteral(" (") + buildId + QStringLiteral(") started");
}

void CrashReport::ActionRing::Add(const QString& text, const QDateTime& utc) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    const QString entry = utc.toUTC().toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char(' ') + trimmed;
    std::lock_guard guard(_lock);
    _entries.push_back(entry);
    // The oldest entry goes first: adding a 31st action removes the first one.
    while (_entries.size() > size_t(Max))
        _entries.pop_front();
}

QStringList CrashReport::ActionRing::Snapshot() const {
    std::lock_guard guard(_lock);
    return QStringList(_entries.begin(), _entries.end());
}

bool CrashReport::Policy::Record(const QDateTime& utc) {
    std::lock_guard guard(_lock);
    _times.push_back(utc);
    // The window is measured back from the newest time, and a gap of exactly 10 s still counts.
    // Failures at 0, 2, 4, 6 and 8 s return true on the fifth; at 0, 3, 6, 9 and 12 s the first
    // has been dropped by then, leaving four and false.
    while (_times.size() > 1 && _times.front().msecsTo(_times.back()) > qint64(WindowSeconds) * 1000)
        _times.pop_front();
    return _times.size() >= size_t(Limit);
}

void CrashReport::DeferOnce::Request() {
    if (_pending->exchange(true))
        return;
    // The posted action holds its own copies, so it can still run after this object is gone.
    auto pending = _pending;
    auto work = _work;
    _post([pending, work] {
        // Cleared before the work runs, so a request made during the work posts another run
        // instead of being lost.
        pending->store(false);
        if (work)
            work();
    });
}

}  // namespace ondel::client
