#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

namespace ondel::charting {

// Reading and writing the small chart files of the data folder (indicators, legends, studies, drawings).
// A missing file and a damaged one (an empty one beside a backup too) are told apart: a damaged file is never
// the base of a save. It is moved aside as "<name>.damaged-<UTC stamp>" (its ".bak" read instead when that is
// sound) before anything is written to its name; when it cannot even be moved, its name is not written at all.
// Each damage is journalled once.
class ChartStoreFile {
public:
    enum class Outcome {
        Missing = 0,    // no file (and no sound backup): start empty, saves create it
        Primary = 1,    // read as it is
        Backup = 2,     // the file was missing or damaged, its ".bak" was read
        SetAside = 3,   // damaged, moved aside, no sound backup: start empty
        Failed = 4,     // damaged or unreadable and could not be moved aside: start empty, never save over it
    };
    // Parses a file's bytes into the caller's value; false for text it rejects.
    using Parse = std::function<bool(const QByteArray& text)>;
    using Notice = std::function<void(const QString& text)>;

    static Outcome Load(const QString& path, const Parse& parse);
    // Queued on the background writer, the previous file kept as ".bak".
    static void Save(const QString& path, const QByteArray& text);

    // Where damage notices go (the window's journal); a file that stays unreadable is told once per run.
    static void SetNotice(Notice notice);
    static QString DamagedPath(const QString& path, const QDateTime& utc);
    // The clock of the stamp; the system's UTC time when unset.
    static void SetClock(std::function<QDateTime()> utcNow);

private:
    static void Tell(const QString& path, const QString& text, bool oncePerPath);
};

}  // namespace ondel::charting
