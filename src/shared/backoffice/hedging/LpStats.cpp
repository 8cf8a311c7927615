/*
 * Turns hedge rows into the counts, percentages and texts of the liquidity screen, and providers
 * into detail figures and a CSV export. Each row's stamp becomes UTC milliseconds once, by a fast
 * fixed-layout reader with a general parser behind it, and the day and 24-hour tests then work on
 * plain integers. A row is reduced to a small set of facts, which one or more running sums add up
 * in a single pass. The current time always comes from the caller, so results depend only on the
 * arguments. The timed rows hold pointers into the caller's list and must not outlive it.
 */
#include "shared/backoffice/hedging/LpStats.h"

#include "shared/backoffice/framework/DashboardTexts.h"
#include "shared/backoffice/hedging/LpText.h"
#include "shared/backoffice/statements/ReportRange.h"
#include "shared/core/FormulaGuard.h"

#include <QLocale>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ondel::backoffice {

namespace {
constexpr qint64 DayMs = 86'400'000;

// Days since 1970-01-01 of a proleptic Gregorian date.
qint64 StatsDaysFromCivil(qint64 y, unsigned m, unsigned d) {
    // January and February count as the end of the previous year, which puts the leap day last and
    // keeps it out of the month arithmetic.
    y -= m <= 2;
    // Rounds down for negative years as well. Year 0 in January has become -1 here, and plain
    // division would put it in era 0 instead of -1.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Months run from March as 0 to February as 11, and (153 * month + 2) / 5 gives the days
    // before each. January is 10, so (1530 + 2) / 5 = 306 days precede it. Adding -3 to an
    // unsigned month wraps round and still ends at the right small number.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 moves day 0 from 0000-03-01 to 1970-01-01.
    // For 1970-01-01 the era is 4 and the day in it 135080: 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + qint64(doe) - 719468;
}

// "yyyy-MM-ddTHH:mm:ss[.fff…][Z|±HH:mm]"; none for any other shape (the slow reader takes those).
std::optional<qint64> StatsFastIso(QStringView s) {
    // Reads n digits, or gives -1 if one is not an ASCII digit. It does no bounds check, so
    // callers must have tested the length first.
    const auto digits = [&](qsizetype at, int n) -> int {
        int v = 0;
        for (int i = 0; i < n; ++i) {
            const char16_t c = s[at + i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            v = v * 10 + int(c - u'0');
        }
        return v;
    };
    // The length test has to come first, since the index tests after it and the digit reads below
    // rely on 19 characters being there.
    if (s.size() < 19 || s[4] != u'-' || s[7] != u'-' || (s[10] != u'T' && s[10] != u' ') || s[13] != u':' || s[16] != u':')
        return std::nullopt;
    const int y = digits(0, 4), mo = digits(5, 2), d = digits(8, 2), h = digits(11, 2), mi = digits(14, 2), se = digits(17, 2);
    // The -1 of a failed digit read falls below each of these lower limits, so bad characters and
    // out-of-range numbers leave by the same exit.
    if (y < 0 || mo < 1 || mo > 12 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59)
        return std::nullopt;
    static constexpr int MonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // Rejects days the month does not have: 2023-02-29 fails, 2024-02-29 passes.
    if (d > MonthDays[mo - 1] + (mo == 2 && leap ? 1 : 0))
        return std::nullopt;
    qsizetype at = 19;
    qint64 ms = 0;
    if (at < s.size() && s[at] == u'.') {
        ++at;
        int n = 0;
        // The scale goes 100, 10, 1 and then 0, so digits after the third are consumed but add
        // nothing: ".1239" gives 123 ms. However long the fraction is, the sum cannot overflow.
        qint64 scale = 100;
        while (at < s.size() && s[at] >= u'0' && s[at] <= u'9') {
            ms += scale * (s[at].unicode() - u'0');
            scale /= 10;
            ++at;
            ++n;
        }
        if (n == 0)
            return std::nullopt;
    }
    // Stays 0 when no zone follows, so a stamp without a suffix is read as UTC.
    qint64 offsetMin = 0;
    if (at < s.size()) {
        if (s[at] == u'Z' && at + 1 == s.size()) {
            ++at;
        } else if ((s[at] == u'+' || s[at] == u'-') && (s.size() - at == 6 || s.size() - at == 5)) {
            const int oh = digits(at + 1, 2);
            // Six characters left means "+02:00", five means "+0200"; the minutes start one place
            // earlier without the colon.
            const qsizetype mAt = s.size() - at == 6 ? at + 4 : at + 3;
            if (s.size() - at == 6 && s[at + 3] != u':')
                return std::nullopt;
            const int om = digits(mAt, 2);
            if (oh < 0 || oh > 23 || om < 0 || om > 59)
                return std::nullopt;
            offsetMin = (oh * 60 + om) * (s[at] == u'-' ? -1 : 1);
            at = s.size();
        } else {
            return std::nullopt;
        }
    }
    const qint64 days = StatsDaysFromCivil(y, unsigned(mo), unsigned(d));
    // The offset is subtracted because the text holds local time: 02:00 at +02:00 is 00:00 UTC.
    return days * DayMs + (h * 3600 + mi * 60 + se) * 1000 + ms - offsetMin * 60'000;
}

// A row with its parsed time. Row points into the caller's list and owns nothing; At is empty when
// the stamp could not be read.
struct StatsRow {
    const HedgeRow* Row;
    std::optional<qint64> At;
};

// Iterates by reference so the stored addresses are those of the list's own elements. Rows with
// unreadable stamps are kept here, and the time tests drop them later.
std::vector<StatsRow> StatsTimed(const QList<HedgeRow>& rows) {
    std::vector<StatsRow> out;
    out.reserve(size_t(rows.size()));
    for (const HedgeRow& r : rows)
        out.push_back({&r, LpStats::UtcMs(r.CreatedAt)});
    return out;
}

// Keeps the input order and copies only pointer and time, not the hedge rows themselves.
template <typename Keep>
std::vector<StatsRow> StatsWhere(const std::vector<StatsRow>& rows, Keep keep) {
    std::vector<StatsRow> out;
    for (const StatsRow& r : rows)
        if (keep(r))
            out.push_back(r);
    return out;
}

// Compares UTC calendar days. The negative branch rounds down, so -1 ms belongs to day -1; plain
// division would put it in day 0 with the first day of 1970. A row without a time is never today.
bool StatsToday(const StatsRow& r, qint64 nowMs) {
    const auto day = [](qint64 ms) { return ms >= 0 ? ms / DayMs : (ms - DayMs + 1) / DayMs; };
    return r.At && day(*r.At) == day(nowMs);
}

// The lower end is exclusive, so a hedge exactly 24 hours old is out. Stamps up to one minute
// ahead of the given time still count, which allows for clocks that differ slightly.
bool StatsIn24h(const StatsRow& r, qint64 nowMs) { return r.At && *r.At > nowMs - DayMs && *r.At <= nowMs + 60'000; }

// One row's share of the totals, read once however many totals it joins.
struct StatsFacts {
    bool Finished = true;
    bool InFull = false;
    bool NotOrPart = false;
    double Lots = 0;
    std::optional<qint64> At;
};

// Exact, with the length checked first: most codes differ in length from most others.
bool StatsIs(const QString& code, QStringView word) { return code.size() == word.size() && QStringView(code) == word; }

// Lots are read only where a total shows them (the provider statistics do not).
StatsFacts StatsFactsOf(const HedgeRow& r, bool withLots = true) {
    StatsFacts f;
    f.Finished = !StatsIs(r.Outcome, u"WAITING");
    f.InFull = f.Finished && StatsIs(r.Outcome, u"HEDGED");
    // InFull and NotOrPart never hold together. A finished row with some other outcome is in
    // neither, so the two counts need not add up to Finished.
    f.NotOrPart = !f.InFull && (StatsIs(r.Outcome, u"NOT_HEDGED") || StatsIs(r.Outcome, u"PART_HEDGED"));
    f.Lots = withLots ? LpStats::Num(r.FilledVolume) : 0;
    f.At = LpStats::UtcMs(r.CreatedAt);
    return f;
}

// Running totals plus the latest known time. Rows may come in any order, because Last is a maximum
// and not the last row added.
struct StatsSum {
    HedgeTotals Totals;
    std::optional<qint64> Last;

    // Each flag adds 0 or 1. A row without a readable time still counts in the totals but leaves
    // Last alone.
    void Add(const StatsFacts& f) {
        ++Totals.Count;
        Totals.Finished += f.Finished;
        Totals.InFull += f.InFull;
        Totals.NotOrPart += f.NotOrPart;
        Totals.LotsHedged += f.Lots;
        if (f.At && (!Last || *f.At > *Last))
            Last = f.At;
    }
    // Works on a copy, so the sum itself is not changed. With no readable stamp, the Last of the
    // result keeps its initial value.
    HedgeTotals Done() const {
        HedgeTotals t = Totals;
        if (Last)
            t.Last = QDateTime::fromMSecsSinceEpoch(*Last, QTimeZone::utc());
        return t;
    }
};

// True if one of the row's providers has this name, ignoring case. The names are compared whole,
// not by prefix.
bool StatsHasProvider(const HedgeRow& r, const QString& provider) {
    // Case folding keeps the length of every UTF-16 unit, so a length mismatch settles most rows at once, and
    // ASCII names are compared here without a call.
    const auto same = [&](const QString& p) {
        if (p.size() != provider.size())
            return false;
        const QChar* a = p.constData();
        const QChar* b = provider.constData();
        for (qsizetype i = 0; i < p.size(); ++i) {
            const char16_t x = a[i].unicode(), y = b[i].unicode();
            // The first non-ASCII unit in either name hands the whole pair to Qt, as the bit trick
            // below holds for ASCII letters only.
            if (x >= 0x80 || y >= 0x80)
                return p.compare(provider, Qt::CaseInsensitive) == 0;
            // Setting bit 0x20 turns an ASCII capital into its small letter. The range test is
            // needed because '@' and '`' also differ by just that bit and must stay different.
            if (x != y && !((x | 0x20) == (y | 0x20) && (x | 0x20) >= u'a' && (x | 0x20) <= u'z'))
                return false;
        }
        return true;
    };
    return std::any_of(r.Providers.cbegin(), r.Providers.cend(), same);
}

// Copies the rows out through their pointers, so the source list must still be alive here.
QList<HedgeRow> StatsRows(const std::vector<StatsRow>& rows) {
    QList<HedgeRow> out;
    out.reserve(qsizetype(rows.size()));
    for (const StatsRow& r : rows)
        out.append(*r.Row);
    return out;
}
}  // namespace

std::optional<qint64> LpStats::UtcMs(const QString& text) {
    // Tests whether there is a value, not whether it is nonzero, so a stamp of exactly
    // 1970-01-01T00:00:00Z is returned as 0.
    if (const auto fast = StatsFastIso(QStringView(text).trimmed()))
        return fast;
    // Receives whatever the fast reader refused, including other layouts and impossible dates. If
    // this parser fails too, the result is empty.
    const QDateTime at = DayLabels::ParseUtc(text.trimmed());
    return at.isValid() ? std::optional<qint64>(at.toMSecsSinceEpoch()) : std::nullopt;
}

std::optional<QDateTime> LpStats::Utc(const QString& text) {
    const auto ms = UtcMs(text);
    return ms ? std::optional<QDateTime>(QDateTime::fromMSecsSinceEpoch(*ms, QTimeZone::utc())) : std::nullopt;
}

// Text that cannot be read gives 0, so one bad value adds nothing to a sum. The finite test
// matters because "nan" and "inf" parse successfully and would spoil each total they joined.
double LpStats::Num(const QString& text) {
    static const QLocale invariant = QLocale::c();   // built once: this runs for every hedge row
    bool ok = false;
    const double d = invariant.toDouble(QStringView(text).trimmed(), &ok);
    return ok && std::isfinite(d) ? d : 0;
}

QList<HedgeRow> LpStats::Today(const QList<HedgeRow>& rows, const QDateTime& now) {
    const qint64 n = now.toMSecsSinceEpoch();
    return StatsRows(StatsWhere(StatsTimed(rows), [n](const StatsRow& r) { return StatsToday(r, n); }));
}

QList<HedgeRow> LpStats::Last24h(const QList<HedgeRow>& rows, const QDateTime& now) {
    const qint64 n = now.toMSecsSinceEpoch();
    return StatsRows(StatsWhere(StatsTimed(rows), [n](const StatsRow& r) { return StatsIn24h(r, n); }));
}

HedgeTotals LpStats::Totals(const QList<HedgeRow>& rows) {
    StatsSum sum;
    for (const HedgeRow& r : rows)
        sum.Add(StatsFactsOf(r));
    return sum.Done();
}

// A row that lists the provider twice is still returned once. Input order is kept.
QList<HedgeRow> LpStats::ForProvider(const QList<HedgeRow>& rows, const QString& provider) {
    QList<HedgeRow> out;
    for (const HedgeRow& r : rows)
        if (StatsHasProvider(r, provider))
            out.append(r);
    return out;
}

// Counts case-folded names, so "Alpha" and "ALPHA" are one provider.
int LpStats::ProvidersUsed(const QList<HedgeRow>& rows) {
    QSet<QString> seen;
    for (const HedgeRow& r : rows)
        for (const QString& p : r.Providers)
            seen.insert(p.toCaseFolded());
    return int(seen.size());
}

// Adds absolute values so that opposite sides do not cancel: +2 and -3 lots give 5, not -1.
double LpStats::UnhedgedLots(const HedgeBook& book) {
    double sum = 0;
    for (const HedgeExposure& e : book.Exposure)
        sum += std::abs(Num(e.UnhedgedLots));
    return sum;
}

// The C locale keeps month names English on any machine, as in "5 Mar 14:07:09". A missing time
// gives an empty string.
QString LpStats::Stamp(const std::optional<QDateTime>& at) {
    return at ? QLocale::c().toString(at->toUTC(), QStringLiteral("d MMM HH:mm:ss")) : QString();
}

// Fills the tiles in one pass over the hedges. Two windows are in play: counts and lots cover the
// UTC day, while the providers used cover the last 24 hours, so shortly after midnight the
// providers of the evening before still show.
LpStats::Kpis LpStats::Tiles(const HedgeBook& book, int providerCount, const QDateTime& now, int extraAttention) {
    const qint64 n = now.toMSecsSinceEpoch();
    StatsSum today;
    QSet<QString> used;
    for (const HedgeRow& r : book.Hedges) {
        // Lots are skipped at first and read only once the row proves to be from today, which
        // saves parsing a number for older rows.
        StatsFacts f = StatsFactsOf(r, false);
        const StatsRow timed{&r, f.At};
        if (StatsToday(timed, n)) {
            f.Lots = Num(r.FilledVolume);
            today.Add(f);
        }
        if (StatsIn24h(timed, n))
            for (const QString& p : r.Providers)
                used.insert(p.toCaseFolded());
    }
    const HedgeTotals t = today.Done();
    const double unhedged = UnhedgedLots(book);
    const int attention = extraAttention + book.NeedsAttention;
    Kpis k;
    k.HedgesToday = QString::number(t.Count);
    k.InFull = t.InFullPct();
    k.LotsToday = LpHedgeText::Lots(t.LotsHedged);
    k.Attention = QString::number(attention);
    k.Unhedged = LpHedgeText::Lots(unhedged);
    k.ProvidersUsed = QString::number(used.size()) + QStringLiteral(" / ") + QString::number(providerCount);
    k.ProvidersNote = book.Waiting > 0 ? QString::number(book.Waiting) + QStringLiteral(" waiting") : QString();
    k.AttentionWarn = attention > 0;
    k.UnhedgedDanger = unhedged > 0;
    return k;
}

// Each matching row joins up to three sums. The overall sum supplies the last hedge, so that
// figure can be older than a day while the 24-hour and today counts are 0.
LpStats::ProviderStat LpStats::ForProviderStat(const HedgeBook& book, const QString& provider, const QDateTime& now) {
    const qint64 n = now.toMSecsSinceEpoch();
    StatsSum all, day, today;
    for (const HedgeRow& r : book.Hedges) {
        if (!StatsHasProvider(r, provider))
            continue;
        const StatsFacts f = StatsFactsOf(r, false);
        const StatsRow timed{&r, f.At};
        all.Add(f);
        if (StatsIn24h(timed, n))
            day.Add(f);
        if (StatsToday(timed, n))
            today.Add(f);
    }
    const HedgeTotals d = day.Done(), t = today.Done(), a = all.Done();
    ProviderStat s;
    s.LastHedge = Stamp(a.Last);
    s.Hedges24h = d.Count;
    s.InFull24h = d.InFullPct();
    s.HedgesToday = t.Count;
    // The second number counts finished hedges only. With five today, one still waiting and three
    // in full, the text is "3 of 4"; with none finished it is empty.
    s.InFullToday = t.Finished > 0 ? QString::number(t.InFull) + QStringLiteral(" of ") + QString::number(t.Finished) : QString();
    s.NotOrPartToday = t.NotOrPart;
    return s;
}

namespace {
const QString Mu = QStringLiteral("mu");
// Gives the style mark for a blank value and no mark otherwise.
QString MuWhenEmpty(const QString& v) { return v.isEmpty() ? Mu : QString(); }

QList<Figure> NonEmpty(const QList<Figure>& figures) {
    QList<Figure> out;
    for (const Figure& f : figures)
        if (!f.Value.isEmpty())
            out.append(f);
    return out;
}
}  // namespace

// List order is the order of the result. A count of 0 is the text "0" and so survives NonEmpty,
// while blank contact fields, notes or a missing last hedge drop out.
QList<Figure> LpFigures::For(const LiquidityProvider& p, const QString& added, const LpStats::ProviderStat& s, int ruleCount) {
    return NonEmpty({
        {QStringLiteral("Status"), LpText::StatusText(p.Status), QString(), {}},
        {QStringLiteral("Hedges today"), QString::number(s.HedgesToday), s.HedgesToday == 0 ? Mu : QString(), {}},
        {QStringLiteral("Hedged in full"), s.InFullToday, MuWhenEmpty(s.InFullToday), {}},
        {QStringLiteral("Not hedged / part"), QString::number(s.NotOrPartToday), s.NotOrPartToday > 0 ? QStringLiteral("am") : Mu, {}},
        {QStringLiteral("Last hedge (UTC)"), s.LastHedge, MuWhenEmpty(s.LastHedge), {}},
        {QStringLiteral("Hedges \u00B7 24h"), QString::number(s.Hedges24h), s.Hedges24h == 0 ? Mu : QString(), {}},
        {QStringLiteral("Type"), p.Protocol, MuWhenEmpty(p.Protocol), {}},
        {QStringLiteral("Contact"), p.ContactName, MuWhenEmpty(p.ContactName), {}},
        {QStringLiteral("Contact e-mail"), p.ContactEmail, MuWhenEmpty(p.ContactEmail), {}},
        {QStringLiteral("Contact phone"), p.ContactPhone, MuWhenEmpty(p.ContactPhone), {}},
        {QStringLiteral("Routing rules"), ruleCount == 0 ? QStringLiteral("none") : QString::number(ruleCount), ruleCount == 0 ? Mu : QString(), {}},
        {QStringLiteral("Notes"), p.Notes, MuWhenEmpty(p.Notes), {}},
        {QStringLiteral("Added (UTC)"), added, Mu, {}},
    });
}

// Returns the complete set, blanks included, for callers that need the same rows for each
// provider. The two-argument For is this list without its blanks.
QList<Figure> LpFigures::Rows(const LiquidityProvider& p, const QString& added) {
    return {
        {QStringLiteral("Status"), LpText::StatusText(p.Status), QString(), {}},
        {QStringLiteral("Type"), p.Protocol, MuWhenEmpty(p.Protocol), {}},
        {QStringLiteral("Contact"), p.ContactName, MuWhenEmpty(p.ContactName), {}},
        {QStringLiteral("Contact e-mail"), p.ContactEmail, MuWhenEmpty(p.ContactEmail), {}},
        {QStringLiteral("Contact phone"), p.ContactPhone, MuWhenEmpty(p.ContactPhone), {}},
        {QStringLiteral("Routing rules"),
         p.RoutingRuleCount > 0 ? QString::number(p.RoutingRuleCount) + QStringLiteral(" saved \u00B7 not used") : QStringLiteral("none"), Mu, {}},
        {QStringLiteral("Notes"), p.Notes, MuWhenEmpty(p.Notes), {}},
        {QStringLiteral("Added (UTC)"), added, Mu, {}},
    };
}

QList<Figure> LpFigures::For(const LiquidityProvider& p, const QString& added) { return NonEmpty(Rows(p, added)); }

// The column order must match the cells appended in Build; nothing else ties the two together.
QStringList LpCsv::Header() {
    return {QStringLiteral("Provider"),     QStringLiteral("Type"),           QStringLiteral("Status (record)"),
            QStringLiteral("Routing rules (saved)"), QStringLiteral("Contact"), QStringLiteral("Contact e-mail"),
            QStringLiteral("Contact phone"), QStringLiteral("Added (UTC)")};
}

// Names and contact details are free text that a spreadsheet could take for a formula, so text
// cells go through the guard.
QString LpCsv::G(const QString& cell) { return core::FormulaGuard::Cell(cell); }

QString LpCsv::Build(const QList<LiquidityProvider>& providers) {
    QList<QStringList> rows;
    rows.reserve(providers.size());
    // The rule count is formatted from an integer here and needs no guard. No providers gives no
    // data rows, but the header is still passed on.
    for (const LiquidityProvider& p : providers)
        rows.append({G(p.Name), G(p.Protocol), G(LpText::StatusText(p.Status)), QString::number(p.RoutingRuleCount), G(p.ContactName),
                     G(p.ContactEmail), G(p.ContactPhone), G(p.CreatedAt)});   // the server's stamp is server text too
    return ReportRange::Csv(Header(), rows);
}

}  // namespace ondel::backoffice
