#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace ondel::io {

// Atomic saves and loads of the JSON files in the data folder: the new text goes to a sibling
// ".tmp" that then replaces the file, optionally keeping the previous copy as ".bak"; loads fall
// back to the ".bak" when the file is missing or damaged.
class SafeJsonFile {
public:
    struct SaveResult {
        bool Ok = false;
        QString Error;
        bool operator==(const SaveResult&) const = default;
    };

    enum class Source { None = 0, Primary = 1, Backup = 2 };

    template <class T>
    struct LoadResult {
        std::optional<T> Value;
        QString Problem;
        Source From = Source::None;
    };

    static SaveResult Save(const QString& path, const QString& content, bool keepBackup);

    // `parse` gives a value, or none for text it rejects; it may throw.
    template <class T>
    static LoadResult<T> Load(const QString& path, const std::function<std::optional<T>(const QString&)>& parse);

private:
    // Reads a whole file as UTF-8; false with a failure name when it can't.
    static bool ReadText(const QString& path, QString& text, QString& failure);
    static QString FailureName(const std::exception_ptr& error);
    static bool Exists(const QString& path);
    static void RestoreFromBackup(const QString& path);
};

template <class T>
SafeJsonFile::LoadResult<T> SafeJsonFile::Load(const QString& path,
                                               const std::function<std::optional<T>(const QString&)>& parse) {
    LoadResult<T> result;
    QString problem;
    const bool mainExists = Exists(path);
    if (mainExists) {
        QString text, failure;
        if (!ReadText(path, text, failure)) {
            problem = QStringLiteral("settings file is damaged (") + failure + QLatin1Char(')');
        } else {
            try {
                if (auto value = parse(text)) {
                    result.Value = std::move(value);
                    result.From = Source::Primary;
                    return result;
                }
                problem = QStringLiteral("settings file is empty or not valid");
            } catch (...) {
                problem = QStringLiteral("settings file is damaged (") + FailureName(std::current_exception()) +
                          QLatin1Char(')');
            }
        }
    }
    const QString backup = path + QStringLiteral(".bak");
    if (Exists(backup)) {
        QString text, failure;
        if (ReadText(backup, text, failure)) {
            try {
                if (auto value = parse(text)) {
                    RestoreFromBackup(path);
                    result.Value = std::move(value);
                    result.From = Source::Backup;
                    result.Problem = problem.isEmpty() ? QStringLiteral("settings file missing") : problem;
                    return result;
                }
            } catch (...) {
            }
        }
    }
    result.Problem = problem;
    return result;
}

}  // namespace ondel::io
