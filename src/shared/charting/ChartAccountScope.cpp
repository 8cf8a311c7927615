/*
 * Builds per-account file paths and places the drawing toolbar. Use turns host and account into a
 * key and emits Changed when that key differs; PathFor puts the key into a file name, and
 * ResolveAdopting also moves an unscoped file over to the account. Until Use has run, or after
 * Clear, the key is null and both return a null path. ToolbarPlacement is independent of this and
 * keeps no state.
 */
#include "shared/charting/ChartAccountScope.h"

#include "shared/io/Json.h"
#include "shared/io/JsonWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace ondel::charting {

namespace {
QString& DefaultDir() {
    static QString dir;
    return dir;
}
}  // namespace

// The shared instance follows, whenever it was first used: its files never land in the working folder.
void ChartAccountScope::SetDefaultDirectory(const QString& dir) {
    DefaultDir() = dir;
    Terminal()._directory = dir;
}
QString ChartAccountScope::DefaultDirectory() { return DefaultDir(); }

ChartAccountScope& ChartAccountScope::Terminal() {
    static ChartAccountScope terminal(DefaultDir());
    return terminal;
}

// Underscores are replaced too, so the one Use inserts stays the only separator in a key: host
// "Demo:443" with account "77" gives "demo-443_77".
QString ChartAccountScope::Safe(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        out += (c.isLetter() || c.isDigit() || c == u'-' || c == u'.') ? c : QChar(u'-');
    return out.isEmpty() ? QStringLiteral("-") : out;
}

void ChartAccountScope::Use(const QString& host, const QString& account) {
    const QString key = Safe(host.trimmed().toLower()) + u'_' + Safe(account.trimmed());
    // Stored before the early return, so the account text is current even when the key is
    // unchanged.
    _account = account.trimmed();
    if (key == _key)
        return;
    _key = key;
    emit Changed();
}

void ChartAccountScope::Clear() {
    if (_key.isNull())
        return;
    // Null, not merely empty, marks that no account is in use; PathFor tests for exactly that.
    _key = QString();
    _account = QStringLiteral("");
    emit Changed();
}

QString ChartAccountScope::PathFor(const QString& baseFileName) const {
    // Without a folder there is nowhere to keep the files: a bare name would go to whatever folder is current.
    if (_key.isNull() || _directory.isEmpty())
        return {};
    const qsizetype dot = baseFileName.lastIndexOf(u'.');
    const QString stem = dot < 0 ? baseFileName : baseFileName.left(dot);
    const QString ext = dot < 0 ? QString() : baseFileName.mid(dot);
    return QDir(_directory).filePath(stem + u'@' + _key + ext);
}

QString ChartAccountScope::ResolveAdopting(const QString& baseFileName) const {
    const QString scoped = PathFor(baseFileName);
    if (scoped.isNull())
        return {};
    QDir().mkpath(_directory);
    const QString legacy = QDir(_directory).filePath(baseFileName);
    // An existing scoped file is never overwritten. If the copy fails, the legacy file keeps its
    // name and the next call tries again.
    if (!QFileInfo::exists(scoped) && QFileInfo::exists(legacy)) {
        const QString mark = legacy + QStringLiteral(".adopted-") + Safe(_account);
        // Only a legacy file that could be marked as adopted is taken over; otherwise every later account
        // would adopt the same file again.
        if (QFile::copy(legacy, scoped) && !QFile::rename(legacy, mark))
            QFile::remove(scoped);
    }
    return scoped;
}

std::pair<double, double> ToolbarPlacement::Place(double plotW, double plotH, double barW, double barH,
                                                  const Offset& saved, const std::optional<Rect>& avoid) {
    // The inner max keeps the upper bound from falling below 2, which std::clamp requires when the
    // bar is wider than the plot.
    const auto clampX = [&](double x) { return std::clamp(x, 2.0, std::max(2.0, plotW - barW - 2)); };
    const auto clampY = [&](double y) { return std::clamp(y, 2.0, std::max(2.0, plotH - barH - 2)); };
    const double cx = (plotW - barW) * 0.5;
    const std::pair<double, double> candidates[] = {
        {clampX(cx + saved.Dx), clampY(6 + saved.Dy)},
        {clampX(cx), clampY(6)},
        {clampX(cx), clampY(plotH - barH - 6)},
        {clampX(6), clampY(plotH - barH - 6)},
    };
    if (!avoid)
        return candidates[0];
    const Rect keepClear = avoid->Inflate(4);
    for (const auto& c : candidates)
        if (!Rect{c.first, c.second, c.first + barW, c.second + barH}.Intersects(keepClear))
            return c;
    // With all four spots blocked, bottom centre is used despite the overlap.
    return candidates[2];
}

QByteArray ToolbarPlacement::ToJson(const Offset& o) {
    const auto tenth = [](double v) { return std::nearbyint(v * 10) / 10; };
    io::JsonWriter w;
    w.BeginArray().Double(tenth(o.Dx)).Double(tenth(o.Dy)).EndArray();
    return w.Take();
}

ToolbarPlacement::Offset ToolbarPlacement::FromJson(const QByteArray& json) {
    const io::JsonElement root = io::ParseJson(json);
    // Malformed input gives a zero offset, which Place treats as top centre.
    if (!root.IsArray() || root.Size() != 2)
        return {};
    const auto dx = root.At(0).Double(), dy = root.At(1).Double();
    if (!dx || !dy)
        return {};
    return {*dx, *dy};
}

}  // namespace ondel::charting
