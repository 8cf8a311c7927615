/*
 * Groups one symbol's positions into the lines to draw and writes their texts as runs of text with
 * a tone. Build normalises the mode, forms the groups and sorts them by pixel row; the labels then
 * read each group's volume, average price and P/L. Texts are assembled through LabelRuns::Add,
 * which merges neighbours of equal tone. TagRuns keeps the part before the P/L in a per-thread
 * cache and ends each tag with ×, the mark WithLegButtons looks for.
 */
#include "shared/charting/PositionGrouping.h"

#include "shared/core/NumberFormat.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/numbers/MoneyText.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ondel::charting {

void LabelRuns::Add(QList<LabelRun>& runs, const QString& text, RunTone tone) {
    if (text.isEmpty())
        return;
    // Merging means there can be fewer runs than calls: a single position's side word and its lots
    // share a tone and become one run, such as "BUY 0.10".
    if (!runs.isEmpty() && runs.last().Tone == tone)
        runs.last() = {runs.last().Text + text, tone};
    else
        runs.append({text, tone});
}

QString LabelRuns::Join(const QList<LabelRun>& runs) {
    if (runs.size() == 1)
        return runs.first().Text;
    QString out;
    for (const LabelRun& r : runs)
        out += r.Text;
    return out;
}

RunTone LabelRuns::Pnl(std::optional<double> pnl) {
    if (!pnl)
        return RunTone::Text;
    // With no direction to report, the amount keeps the neutral tone, just as a missing P/L does.
    const auto up = core::NumberFormat::Direction(*pnl, 2);
    if (!up)
        return RunTone::Text;
    return *up ? RunTone::Profit : RunTone::Loss;
}

const QStringList& PositionGrouping::Modes() {
    static const QStringList modes{Each, Grouped, Off};
    return modes;
}

double PositionGrouping::Group::Volume() const {
    double sum = 0;
    for (const Entry& e : Members)
        sum += e.Volume;
    // Eight decimals, ties to even: 0.1 + 0.2 is 0.3.
    const double scaled = sum * 1e8;
    return std::nearbyint(scaled) / 1e8;
}

std::optional<double> PositionGrouping::Group::Pnl() const {
    double sum = 0;
    for (const Entry& e : Members) {
        // One member without a P/L makes the whole sum unknown; a partial sum would pass for the
        // group's result.
        if (!e.Pnl)
            return std::nullopt;
        sum += *e.Pnl;
    }
    return sum;
}

namespace {
// The member pointer selects the field, so price and pixel row are averaged with the same weights,
// and on a linear price scale the averaged row is that of the averaged price. Zero total volume
// falls back to the plain mean, which needs at least one member.
double Weighted(const QList<PositionGrouping::Entry>& members, double PositionGrouping::Entry::*field) {
    double volume = 0, weighted = 0, plain = 0;
    for (const auto& e : members) {
        volume += e.Volume;
        weighted += e.Volume * (e.*field);
        plain += e.*field;
    }
    return volume > 0 ? weighted / volume : plain / double(members.size());
}

QString GroupSideWord(bool isBuy) { return isBuy ? QStringLiteral("BUY") : QStringLiteral("SELL"); }
}  // namespace

double PositionGrouping::Group::AvgPrice() const { return Weighted(Members, &Entry::Price); }
double PositionGrouping::Group::Y() const { return Weighted(Members, &Entry::Y); }

// Ids are joined in member order, for example "B:7,9". Build sorts a side's members, so a grouped
// key does not depend on the order in which positions arrive.
QString PositionGrouping::Group::Key() const {
    QStringList ids;
    for (const Entry& e : Members)
        ids << e.Id;
    return (IsBuy ? QStringLiteral("B:") : QStringLiteral("S:")) + ids.join(u',');
}

// Matching ignores case and answers the canonical constant, so callers can compare with ==. The
// word "all" counts as Each, and so does a null or unknown mode.
QString PositionGrouping::Normalize(const QString& mode) {
    if (mode.size() == 3 && mode.compare(u"all", Qt::CaseInsensitive) == 0)
        return Each;
    for (const QString& m : Modes())
        if (!mode.isNull() && mode.compare(m, Qt::CaseInsensitive) == 0)
            return m;
    return Each;
}

// Only "off", in any case, stays Off; every other legacy value becomes Each, "Grouped" included.
QString PositionGrouping::Migrate(const QString& legacy) {
    return legacy.size() == 3 && legacy.compare(u"off", Qt::CaseInsensitive) == 0 ? Off : Each;
}

QList<PositionGrouping::Group> PositionGrouping::Build(const QList<Entry>& entries, const QString& mode) {
    const QString m = Normalize(mode);
    QList<Group> groups;
    if (m == Off)
        return groups;
    if (m == Each) {
        for (const Entry& e : entries)
            groups.append({e.IsBuy, {e}});
    } else {
        for (bool buy : {true, false}) {
            QList<Entry> side;
            for (const Entry& e : entries)
                if (e.IsBuy == buy)
                    side.append(e);
            if (side.isEmpty())
                continue;
            std::stable_sort(side.begin(), side.end(), [](const Entry& a, const Entry& b) {
                // Ids break ties between equal rows, so the member order stays the same when the
                // input order changes.
                if (a.Y != b.Y)
                    return a.Y < b.Y;
                return QString::compare(a.Id, b.Id, Qt::CaseSensitive) < 0;
            });
            groups.append({buy, side});
        }
    }
    // The groups end up from top to bottom. The sort is stable, so on equal rows a grouped buy
    // side stays before the sell side.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.Y() < b.Y(); });
    return groups;
}

QString PositionGrouping::Lots(double volume) { return Inv().toString(volume, 'f', 2); }

QString PositionGrouping::Money(std::optional<double> pnl, const QString& currency) {
    if (!pnl)
        return {};
    return trading::MoneyText::SignedWithCurrency(*pnl, currency, QStringLiteral("#,##0.00"));
}

QString PositionGrouping::Label(const Group& group, int digits) {
    // Buys of 0.1 and 0.2 start with "BUY 0.30 @ " and end with " avg · 2"; a single position uses
    // " at " and has no count.
    if (group.Count() > 1)
        return GroupSideWord(group.IsBuy) + u' ' + Lots(group.Volume()) + QStringLiteral(" @ ")
            + core::PriceRounding::Format(group.AvgPrice(), digits) + QStringLiteral(" avg · ")
            + QString::number(group.Count());
    return GroupSideWord(group.IsBuy) + u' ' + Lots(group.Volume()) + QStringLiteral(" at ")
        + core::PriceRounding::Format(group.AvgPrice(), digits);
}

namespace {

// A tag's runs before its P/L, by what they are made of: the same from tick to tick while only the P/L moves.
struct TagPrefixKey {
    int Count = 0;
    bool IsBuy = false;
    bool HasPnl = false;
    // The volume's exact bit pattern, so equality and hash agree without any floating-point
    // comparison.
    quint64 VolumeBits = 0;
    bool operator==(const TagPrefixKey&) const = default;
};

size_t qHash(const TagPrefixKey& k, size_t seed = 0) { return qHashMulti(seed, k.Count, k.IsBuy, k.HasPnl, k.VolumeBits); }

}  // namespace

QList<LabelRun> PositionGrouping::TagRuns(const Group& group) {
    const double volume = group.Volume();
    // A tag for several positions shows no P/L, so HasPnl is false in the key of any such group.
    const std::optional<double> pnl = group.Count() > 1 ? std::nullopt : group.Pnl();
    TagPrefixKey key{int(group.Count()), group.IsBuy, pnl.has_value(), 0};
    std::memcpy(&key.VolumeBits, &volume, sizeof volume);
    // One cache per thread, so no lock is needed. The P/L amount stays out of the key; only its
    // presence matters, because it adds the separator.
    thread_local QHash<TagPrefixKey, QList<LabelRun>> prefixes;
    auto it = prefixes.constFind(key);
    if (it == prefixes.constEnd()) {
        QList<LabelRun> runs;
        const RunTone side = LabelRuns::Side(group.IsBuy);
        if (group.Count() > 1) {
            LabelRuns::Add(runs, QString::number(group.Count()) + u' ', RunTone::Text);
            LabelRuns::Add(runs, GroupSideWord(group.IsBuy), side);
            LabelRuns::Add(runs, QStringLiteral(" · "), RunTone::Text);
            LabelRuns::Add(runs, Lots(volume), side);
        } else {
            LabelRuns::Add(runs, GroupSideWord(group.IsBuy), side);
            LabelRuns::Add(runs, u' ' + Lots(volume), side);
            if (pnl)
                LabelRuns::Add(runs, QStringLiteral(" · "), RunTone::Text);
        }
        // Clearing at 1024 entries bounds the cache, since each new volume adds a key. It has to
        // come before the insert, or `it` would point at a removed entry.
        if (prefixes.size() >= 1024)
            prefixes.clear();
        it = prefixes.insert(key, runs);
    }
    // The prefix is copied into a new list because Add may rewrite the last run, which must not
    // change the cached one.
    QList<LabelRun> runs;
    runs.reserve(5);
    runs.append(*it);
    if (pnl)
        LabelRuns::Add(runs, core::NumberFormat::Unsigned(*pnl, 2, true), LabelRuns::Pnl(pnl));
    LabelRuns::Add(runs, QStringLiteral(" ×"), RunTone::Text);
    return runs;
}

QList<LabelRun> PositionGrouping::WithLegButtons(const QList<LabelRun>& runs, bool tp, bool sl) {
    // Without a last run ending in ×, the list comes back unchanged. Otherwise that run is taken
    // off, the buttons asked for are added with TP before SL, and it goes back to the end.
    if ((!tp && !sl) || runs.isEmpty() || !runs.last().Text.endsWith(u'×'))
        return runs;
    QList<LabelRun> out = runs;
    const LabelRun close = out.takeLast();
    if (tp)
        out.append({TpButton, RunTone::Profit});
    if (sl)
        out.append({SlButton, RunTone::Loss});
    out.append(close);
    return out;
}

QList<LabelRun> PositionGrouping::LabelWithPnlRuns(const Group& group, int digits, const QString& currency) {
    QList<LabelRun> runs;
    runs.reserve(4);
    const QString side = GroupSideWord(group.IsBuy);
    LabelRuns::Add(runs, side, LabelRuns::Side(group.IsBuy));
    // Cuts the side word off the front of Label so that it can carry its own tone; this relies on
    // Label starting with that same word.
    LabelRuns::Add(runs, Label(group, digits).mid(side.size()), RunTone::Text);
    // Unlike the tag, this label shows the summed P/L of several members too. An unknown sum gives
    // an empty money text, and the separator is left out with it.
    const auto pnl = group.Pnl();
    const QString money = Money(pnl, currency);
    if (!money.isEmpty()) {
        LabelRuns::Add(runs, QStringLiteral(" · "), RunTone::Text);
        LabelRuns::Add(runs, money, LabelRuns::Pnl(pnl));
    }
    return runs;
}

QList<LabelRun> PositionGrouping::MemberLabelRuns(const Entry& entry, int digits, const QString& currency) {
    QList<LabelRun> runs;
    runs.reserve(4);
    // A positive ticket replaces the side word, as in "#123 · 0.10 at …"; otherwise the side is
    // named in its own tone.
    if (entry.Ticket > 0)
        LabelRuns::Add(runs, u'#' + QString::number(entry.Ticket), RunTone::Text);
    else
        LabelRuns::Add(runs, GroupSideWord(entry.IsBuy), LabelRuns::Side(entry.IsBuy));
    LabelRuns::Add(runs, QStringLiteral(" · ") + Lots(entry.Volume) + QStringLiteral(" at ")
                             + core::PriceRounding::Format(entry.Price, digits), RunTone::Text);
    const QString money = Money(entry.Pnl, currency);
    if (!money.isEmpty()) {
        LabelRuns::Add(runs, QStringLiteral(" · "), RunTone::Text);
        LabelRuns::Add(runs, money, LabelRuns::Pnl(entry.Pnl));
    }
    return runs;
}

}  // namespace ondel::charting
