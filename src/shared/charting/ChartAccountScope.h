#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::charting {

// Per-account names of the chart files, so one account's indicators, studies and drawings never mix with
// another's: base name + "@" + scope key + extension. Files from before scoping go to the first account.
class ChartAccountScope : public QObject {
    Q_OBJECT
public:
    explicit ChartAccountScope(QString directory, QObject* parent = nullptr)
        : QObject(parent), _directory(std::move(directory)) {}

    const QString& Directory() const { return _directory; }
    const QString& Key() const { return _key; }   // null while no account is in use
    const QString& Account() const { return _account; }

    // The application sets this from its data folder.
    static void SetDefaultDirectory(const QString& dir);
    static QString DefaultDirectory();
    static ChartAccountScope& Terminal();

    void Use(const QString& host, const QString& account);
    void Clear();
    QString PathFor(const QString& baseFileName) const;
    // Takes over a legacy file for the scoped path; a legacy file is adopted only once it could be marked.
    QString ResolveAdopting(const QString& baseFileName) const;
    static QString Safe(const QString& s);

signals:
    void Changed();

private:
    QString _directory;
    QString _key;
    QString _account = QStringLiteral("");
};

// Places the floating drawing toolbar inside a chart and keeps its saved offset.
class ToolbarPlacement {
public:
    static constexpr double Margin = 6;

    struct Offset {
        double Dx = 0, Dy = 0;
        bool operator==(const Offset&) const = default;
    };
    struct Rect {
        double L = 0, T = 0, R = 0, B = 0;
        // Touching edges do not intersect.
        bool Intersects(const Rect& o) const { return o.R > L && R > o.L && T < o.B && B > o.T; }
        Rect Inflate(double d) const { return {L - d, T - d, R + d, B + d}; }
        bool operator==(const Rect&) const = default;
    };

    static std::pair<double, double> Place(double plotW, double plotH, double barW, double barH, const Offset& saved,
                                           const std::optional<Rect>& avoid);
    static Offset OffsetFor(double plotW, double barW, double x, double y) { return {x - (plotW - barW) * 0.5, y - 6}; }
    static QByteArray ToJson(const Offset& o);
    static Offset FromJson(const QByteArray& json);
};

}  // namespace ondel::charting
