#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace ondel::trading {

// One-line outcome texts of actions on many items, their grouped failure reasons, and the packing
// and shortening of such texts for the narrow result bar.
class ResultLine {
public:
    static inline const QString Dot = QStringLiteral(" \u00B7 ");
    static constexpr int MaxBarChars = 56;

    static QString Counts(const QString& label, int first, const QString& firstWord, int second, const QString& secondWord);
    static QString Set(const QString& label, int set, int skipped);
    static QString Closed(const QString& label, int closed, int failed);
    static QString Done(const QString& label, int done, int failed);
    static QString Done(const QString& label, int done, int failed, int skipped);

    static QStringList GroupReasons(const QStringList& reasons);
    static QString Why(const QStringList& reasons);
    // Pairs of (reason, label).
    static QString WhyWithLabels(const QList<std::pair<QString, QString>>& items, int maxLabels);

    static QString Cap(const QString& text);
    static QString Pack(const QString& line, const QString& detail);
    static std::pair<QString, QString> Unpack(const QString& text);
    static bool IsLine(const std::optional<QString>& text);
    static QString Shorten(const QString& text, int max);
    static bool IsShortened(const std::optional<QString>& text);
};

}  // namespace ondel::trading
