/*
 * Keeps a dealer's client positions in memory, recomputes account margin from them, and moves the
 * profit texts of a coverage book. Rows enter through a seed, a merge or a per-account slice, and
 * a reprice then updates their live figures in place. Margin passes read those rows through a
 * cached plan of row indexes, so a change to the set, order or static fields of the rows has to
 * drop the plan. The profit part at the end is stateless: it compares each position's present
 * figure with the one at load and adds the difference to the stored amounts with exact decimals.
 */
#include "shared/backoffice/dealing/LiveBook.h"

#include "shared/backoffice/money/ManageFx.h"
#include "shared/core/Decimal.h"
#include "shared/trading/numbers/NumberText.h"
#include "shared/trading/quotes/ClientQuote.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

namespace ondel::backoffice {

using core::ExactDecimal;
using trading::AccountMath;
using trading::AccountSummary;
using trading::ClientQuote;
using trading::OpenPosition;
using trading::PriceTick;
using trading::SpreadRule;

// The seeded flags fall with the data, so the next MergePositions acts as a first seed. Seeds and
// SlicesApplied are left alone and go on counting across a clear.
void LiveBook::Clear() {
    _accounts.clear();
    _levels.clear();
    _hedgedPct.clear();
    _positions = QList<ManagePosition>();
    DropPlan();
    PositionsSeeded = false;
    AccountsSeeded = false;
    HedgedSeeded = false;
}

void LiveBook::SeedPositions(const QList<ManagePosition>& positions) {
    _positions = positions;
    // The book edits rows in place on every merge and tick: it takes its own copy now, not on the first edit.
    _positions.detach();
    // The plan stores row numbers of the old list, which could point at other rows or past the end
    // of the new one.
    DropPlan();
    PositionsSeeded = true;
    ++Seeds;
}

// Both rows are const here, so the live fields are levelled on a copy. When they already agree, a
// plain comparison gives the same answer without that copy.
bool LiveBook::SameStatic(const ManagePosition& a, const ManagePosition& b) {
    if (a.CurrentPrice == b.CurrentPrice && a.FloatingPnl == b.FloatingPnl && a.FxRate == b.FxRate)
        return a == b;
    ManagePosition live = a;
    live.CurrentPrice = b.CurrentPrice;
    live.FloatingPnl = b.FloatingPnl;
    live.FxRate = b.FxRate;
    return live == b;
}

// SameStatic without copying the row: the live fields are borrowed from the fresh row for the comparison.
bool LiveBook::SameStaticInPlace(ManagePosition& cur, const ManagePosition& fresh) {
    if (cur.CurrentPrice == fresh.CurrentPrice && cur.FloatingPnl == fresh.FloatingPnl && cur.FxRate == fresh.FxRate)
        return cur == fresh;
    const auto price = std::exchange(cur.CurrentPrice, fresh.CurrentPrice);
    const auto pnl = std::exchange(cur.FloatingPnl, fresh.FloatingPnl);
    const auto rate = std::exchange(cur.FxRate, fresh.FxRate);
    const bool same = cur == fresh;
    cur.CurrentPrice = price;
    cur.FloatingPnl = pnl;
    cur.FxRate = rate;
    return same;
}

// Matches rows by id in three steps: replace or mark the current rows, close the gaps, then append
// what is left in the index. An id leaves the index once it is matched, so the last step sees only
// new ones.
LiveBook::MergeCounts LiveBook::MergePositions(const QList<ManagePosition>& fresh) {
    // Without a seed there is nothing to compare with, so the whole list is taken over and counted
    // as added, repeated ids included.
    if (!PositionsSeeded) {
        SeedPositions(fresh);
        return {0, 0, int(fresh.size())};
    }
    // A later insert overwrites an earlier one, so for a repeated id the index holds the position
    // of its last row.
    QHash<QString, qsizetype> index;
    index.reserve(fresh.size());
    for (qsizetype i = 0; i < fresh.size(); ++i)
        index.insert(fresh[i].Id, i);

    MergeCounts counts;
    // From the last row up, so that of two current rows with one id the later one keeps it; removals are
    // compacted afterwards in one pass.
    QList<bool> gone(_positions.size(), false);
    // With current ids A, B, A and a fresh list of just A, the last A takes the match, then B and
    // the first A find nothing, which gives Removed = 2.
    for (qsizetype i = _positions.size() - 1; i >= 0; --i) {
        const auto hit = index.constFind(std::as_const(_positions)[i].Id);
        if (hit == index.constEnd()) {
            gone[i] = true;
            ++counts.Removed;
            continue;
        }
        const ManagePosition& now = fresh[*hit];
        // Has to follow the read of the fresh row, because erasing makes the iterator unusable.
        index.erase(hit);
        if (SameStaticInPlace(_positions[i], now))
            continue;
        const ManagePosition& cur = std::as_const(_positions)[i];
        ++counts.Changed;
        // Starts from the fresh row, so static changes come through. Below, a missing price is
        // filled from the old row, while a profit or rate that the fresh row does bring is kept.
        ManagePosition next = now;
        // A fresh list read without prices keeps the live figures instead of blanking them.
        if (!now.CurrentPrice && cur.CurrentPrice) {
            next.CurrentPrice = cur.CurrentPrice;
            if (!next.FloatingPnl)
                next.FloatingPnl = cur.FloatingPnl;
            if (!next.FxRate)
                next.FxRate = cur.FxRate;
        }
        _positions[i] = std::move(next);
    }
    if (counts.Removed > 0) {
        // Kept rows slide down over the gaps in their old order. This costs one pass, where
        // removing rows one at a time would shift the tail again for each.
        qsizetype kept = 0;
        for (qsizetype i = 0; i < _positions.size(); ++i) {
            if (gone[i])
                continue;
            if (kept != i)
                _positions[kept] = std::move(_positions[i]);
            ++kept;
        }
        _positions.resize(kept);
    }
    for (qsizetype i = 0; i < fresh.size(); ++i) {
        const auto hit = index.constFind(fresh[i].Id);
        // A duplicate id is appended once, as its last row.
        if (hit != index.constEnd() && *hit == i) {
            _positions.append(fresh[i]);
            ++counts.Added;
        }
    }
    // With all counts at zero no row was moved, added or replaced, so the plan's row numbers still
    // hold and are worth keeping.
    if (counts != MergeCounts())
        DropPlan();
    return counts;
}

// The plan depends on positions alone, so it survives a new set of accounts. If an id repeats, the
// last record stays.
void LiveBook::SeedAccounts(const QList<ManageAccount>& accounts) {
    _accounts.clear();
    for (const ManageAccount& a : accounts)
        _accounts.insert(a.Id, a);
    AccountsSeeded = true;
}

void LiveBook::SeedLevels(const QList<MarginRow>& rows) {
    _levels.clear();
    for (const MarginRow& r : rows)
        _levels.insert(r.AccountId, r);
}

// Only percentages that parse and lie above zero are stored. A symbol with "0" or unreadable text
// gets no entry, and the margin pass then uses its default of 200 for it. The flag is set even for
// an empty list, so "loaded, nothing usable" differs from "not loaded".
void LiveBook::SeedHedged(const QList<BrokerSymbol>& symbols) {
    _hedgedPct.clear();
    HedgedSeeded = true;
    for (const BrokerSymbol& s : symbols) {
        const std::optional<ExactDecimal> pct = ExactDecimal::Parse(s.HedgedMarginPct);
        if (pct && pct->IsValid() && *pct > ExactDecimal())
            _hedgedPct.insert(s.SymbolName.toUpper(), pct->ToDouble());
    }
}

// Replaces what is held for one account. A missing account record leaves the stored one in place,
// while a missing margin row removes the stored level. The account's positions go to the end of
// the list, and rows passed in for other accounts are ignored.
void LiveBook::ApplySlice(const QString& accountId, const std::optional<ManageAccount>& account,
                          const QList<ManagePosition>& positions, const std::optional<MarginRow>& margin) {
    if (account)
        _accounts.insert(accountId, *account);
    _positions.removeIf([&](const ManagePosition& p) { return p.AccountId == accountId; });
    for (const ManagePosition& p : positions)
        if (p.AccountId == accountId)
            _positions.append(p);
    if (margin)
        _levels.insert(accountId, *margin);
    else
        _levels.remove(accountId);
    DropPlan();
    ++SlicesApplied;
}

// Takes out the first row with this id and reports its account, so the caller knows whose figures
// changed. When nothing matches, accountId is emptied so that no earlier value lingers in it.
bool LiveBook::RemovePosition(const QString& positionId, QString& accountId) {
    for (qsizetype i = 0; i < _positions.size(); ++i) {
        if (_positions[i].Id == positionId) {
            // Read before the removal, since afterwards this index holds the next row or none.
            accountId = _positions[i].AccountId;
            _positions.removeAt(i);
            DropPlan();
            return true;
        }
    }
    accountId.clear();
    return false;
}

// On a miss the output argument is left as it was, so callers must look at the result first.
bool LiveBook::TryAccount(const QString& id, ManageAccount& account) const {
    const auto hit = _accounts.constFind(id);
    if (hit == _accounts.constEnd())
        return false;
    account = *hit;
    return true;
}

// Leaves the plan valid on purpose: it is built from symbol, side and account, which a change of
// price, profit or rate does not touch.
int LiveBook::Reprice(const TickFor& tickFor, const trading::FxRateBook& fx, qint64 nowMs) {
    return ManageFx::RepriceAll(_positions, tickFor, fx, nowMs);
}

namespace {

// Numbers the symbols and groups the rows so that later passes work with integers instead of
// strings. For accounts A, B, A the result is Order 0, 2, 1 and Starts 0, 2, 3. Without grouping,
// all rows form one group in list order.
void BuildMarginPlan(LiveBook::MarginPlan& plan, const QList<ManagePosition>& positions, bool byAccount) {
    plan = LiveBook::MarginPlan();
    const qsizetype n = positions.size();
    plan.NameOf.reserve(n);
    plan.Buy.reserve(n);
    QHash<QString, int> nameIndex;
    QHash<QString, int> keyIndex;
    QHash<QString, qsizetype> groupOf;
    QList<QList<qsizetype>> groups;
    for (qsizetype i = 0; i < n; ++i) {
        const ManagePosition& p = positions[i];
        auto name = nameIndex.constFind(p.SymbolName);
        // Upper-casing runs once per distinct spelling, not once per row. "EURUSD" and "eurusd"
        // become names 0 and 1 but share key 0, so both use one quote and one hedged percentage.
        if (name == nameIndex.constEnd()) {
            const QString key = p.SymbolName.toUpper();
            auto k = keyIndex.constFind(key);
            if (k == keyIndex.constEnd()) {
                k = keyIndex.insert(key, int(plan.Keys.size()));
                plan.Keys.append(key);
            }
            name = nameIndex.insert(p.SymbolName, int(plan.Names.size()));
            plan.Names.append(p.SymbolName);
            plan.KeyOf.append(*k);
        }
        plan.NameOf.append(*name);
        // Any side text other than BUY, in whatever case, is stored as false.
        plan.Buy.append(p.Side.compare(u"BUY", Qt::CaseInsensitive) == 0);
        if (!byAccount)
            continue;
        auto group = groupOf.constFind(p.AccountId);
        if (group == groupOf.constEnd()) {
            group = groupOf.insert(p.AccountId, groups.size());
            groups.append(QList<qsizetype>());
        }
        groups[*group].append(i);
    }
    plan.Order.reserve(n);
    if (byAccount) {
        for (const QList<qsizetype>& g : std::as_const(groups)) {
            plan.Starts.append(plan.Order.size());
            plan.Order.append(g);
        }
    } else if (n > 0) {
        plan.Starts.append(0);
        for (qsizetype i = 0; i < n; ++i)
            plan.Order.append(i);
    }
    // The closing entry lets group g end at Starts[g + 1] for the last group too. With no rows,
    // Starts is just 0, which means no groups.
    plan.Starts.append(plan.Order.size());
    plan.Valid = true;
}

// What one margin pass asks once: each symbol name's tick, each upper-cased name's hedged percentage, and the
// server rate of each name for one pair of quote and account currency.
class MarginPass {
public:
    // The percentages are looked up up front by key number. A name without a stored percentage
    // gets 200.
    MarginPass(const LiveBook::MarginPlan& plan, const QList<ManagePosition>& positions, const LiveBook::TickFor& tickFor,
               const trading::FxRateBook& fx, qint64 nowMs, const QHash<QString, double>& hedgedPct)
        : _plan(plan), _positions(positions), _tickFor(tickFor), _fx(fx), _nowMs(nowMs), _serverFx(fx.HasServerFx()),
          _ticks(plan.Names.size()), _rates(plan.Names.size()) {
        _pct.reserve(plan.Keys.size());
        for (const QString& key : plan.Keys)
            _pct.push_back(hedgedPct.value(key, 200.0));
    }

    // Works in two rounds: first collect the legs and at most one quote per key, then connect
    // them. The group number must be below Starts.size() - 1.
    AccountSummary SummaryOf(const ManageAccount& acc, qsizetype group) {
        // A quote per upper-cased name, from the account's first position that prices it.
        struct KeyQuote {
            int Key = 0;
            PriceTick Tick;
            std::optional<double> Rate;
        };
        // Thread-local buffers keep their capacity from one account to the next, which saves
        // allocations. They also keep their contents, so both must be cleared before use.
        thread_local std::vector<KeyQuote> quotes;
        thread_local std::vector<AccountMath::PricedLeg> legs;
        quotes.clear();
        legs.clear();
        const auto quoteOf = [](int key) -> const KeyQuote* {
            for (const KeyQuote& q : quotes)
                if (q.Key == key)
                    return &q;
            return nullptr;
        };
        for (qsizetype o = _plan.Starts[group]; o < _plan.Starts[group + 1]; ++o) {
            const qsizetype i = _plan.Order[o];
            const ManagePosition& p = _positions[i];
            // Written as a negation so that a NaN contract size is skipped along with zero and
            // negative ones.
            if (!(p.ContractSize > 0))
                continue;
            const int name = _plan.NameOf[i];
            const int key = _plan.KeyOf[name];
            // A key stays open until some position can price it, so a first row without tick or
            // price does not stop a later one from supplying the quote.
            if (!quoteOf(key)) {
                const auto& tick = TickOf(name);
                // Both sides must be positive for a tick to count. Otherwise the position's own
                // current price serves as bid and ask alike, with no spread between them.
                if (tick && tick->first > 0 && tick->second > 0)
                    quotes.push_back({key, ClientQuote::TickFor(tick->first, tick->second, p.AskRule.value_or(SpreadRule::Raw), false, 0),
                                      RateOf(p, name)});
                else if (p.CurrentPrice && *p.CurrentPrice > 0)
                    quotes.push_back({key, PriceTick{*p.CurrentPrice, *p.CurrentPrice}, RateOf(p, name)});
            }
            // The tick pointer starts out null because the quotes vector may still grow, and
            // growth would move its elements and leave earlier pointers dangling.
            legs.push_back({key, _plan.Buy[i], p.Volume, p.OpenPrice, p.ContractSize, nullptr, std::nullopt, _pct[key]});
        }
        // A leg is priced by its name's quote even when a later position of the account brought it.
        for (AccountMath::PricedLeg& leg : legs) {
            if (const KeyQuote* q = quoteOf(leg.Symbol)) {
                // Points into the quotes buffer, which stays unchanged from here until the next
                // call clears it.
                leg.Tick = &q->Tick;
                leg.Rate = q->Rate;
            }
        }
        // A leverage of zero or less is replaced by 1 before the calculation.
        return AccountMath::ComputeAccountSummary(acc.Balance, acc.Leverage > 0 ? acc.Leverage : 1, legs, acc.Credit);
    }

private:
    // The flag is separate from the tick, so a symbol that has no tick is also asked for only once
    // per pass. An empty callback leaves every symbol without one.
    const std::optional<std::pair<double, double>>& TickOf(int name) {
        auto& [asked, tick] = _ticks[name];
        if (!asked) {
            asked = true;
            if (_tickFor)
                tick = _tickFor(_plan.Names[name]);
        }
        return tick;
    }

    std::optional<double> RateOf(const ManagePosition& p, int name) {
        // Only the server's rate is the same for every row of a name with the same currencies.
        if (!p.HasFx || !_serverFx)
            return ManageFx::RateFor(p, _fx, _nowMs);
        // Holds one rate per name, for the currency pair seen last. Rows that alternate between
        // two pairs stay correct but look the rate up each time.
        RateMemo& memo = _rates[name];
        if (!memo.Set || memo.Quote != p.QuoteCurrency || memo.Account != p.AccountCurrency) {
            memo.Set = true;
            memo.Quote = p.QuoteCurrency;
            memo.Account = p.AccountCurrency;
            memo.Rate = ManageFx::RateFor(p, _fx, _nowMs);
        }
        return memo.Rate;
    }

    struct RateMemo {
        bool Set = false;
        QString Quote;
        QString Account;
        std::optional<double> Rate;
    };

    const LiveBook::MarginPlan& _plan;
    const QList<ManagePosition>& _positions;
    const LiveBook::TickFor& _tickFor;
    const trading::FxRateBook& _fx;
    const qint64 _nowMs;
    const bool _serverFx;
    std::vector<std::pair<bool, std::optional<std::pair<double, double>>>> _ticks;
    std::vector<RateMemo> _rates;
    std::vector<double> _pct;
};

}  // namespace

// Works on the list handed in, treats it as one account's whatever AccountId its rows carry, and
// builds its own plan. The cached plan belongs to the book's rows and must not be used here.
AccountSummary LiveBook::Summary(const ManageAccount& acc, const QList<ManagePosition>& positions,
                                 const TickFor& tickFor, const trading::FxRateBook& fx, qint64 nowMs) const {
    MarginPlan plan;
    BuildMarginPlan(plan, positions, false);
    MarginPass pass(plan, positions, tickFor, fx, nowMs, _hedgedPct);
    // An empty list has no group 0, so SummaryOf would read past the end of Starts.
    if (positions.isEmpty())
        return AccountMath::ComputeAccountSummary(acc.Balance, acc.Leverage > 0 ? acc.Leverage : 1, {}, acc.Credit);
    return pass.SummaryOf(acc, 0);
}

QList<MarginRow> LiveBook::MarginRows(const TickFor& tickFor, const trading::FxRateBook& fx, qint64 nowMs) const {
    // The plan is mutable, so this const method can fill it on first need. Later calls reuse it
    // until a row change drops it.
    if (!_plan.Valid)
        BuildMarginPlan(_plan, _positions, true);
    MarginPass pass(_plan, _positions, tickFor, fx, nowMs, _hedgedPct);
    const qsizetype groups = _plan.Starts.size() - 1;
    QList<MarginRow> rows;
    rows.reserve(groups);
    for (qsizetype g = 0; g < groups; ++g) {
        const qsizetype from = _plan.Starts[g];
        const qsizetype to = _plan.Starts[g + 1];
        // Reading the first row is fine because a group is created only together with its first
        // position.
        const QString& id = _positions[_plan.Order[from]].AccountId;
        const auto level = _levels.constFind(id);
        const bool hasLevel = level != _levels.constEnd();
        const auto account = _accounts.constFind(id);
        // Without an account record there is no balance to compute from, so the server's row
        // stands in when there is one. With neither, the account yields no row.
        if (account == _accounts.constEnd()) {
            if (hasLevel)
                rows.append(*level);
            continue;
        }
        const AccountSummary s = pass.SummaryOf(*account, g);
        // A value exactly halfway goes to the even digit, so 0.125 becomes 0.12.
        const auto r2 = [](double v) { return core::Decimal::RoundHalfEven(v, 2); };
        MarginRow row;
        row.AccountId = account->Id;
        row.AccountNumber = account->AccountNumber;
        row.AccountFullName = account->FullName;
        row.Equity = r2(s.Equity);
        row.UsedMargin = r2(s.UsedMargin);
        row.FloatingPnl = r2(s.FloatingPnl);
        double exposure = 0;
        for (qsizetype o = from; o < to; ++o)
            exposure += _positions[_plan.Order[o]].Volume;
        row.Exposure = r2(exposure);
        row.PositionCount = int(to - from);
        // The level stays empty when the summary has none, which is what sends the row to the end
        // in the sort below.
        if (s.HasMarginLevel)
            row.MarginLevel = r2(s.MarginLevel);
        // The thresholds come from the server's row only when positive; otherwise 100 and 50
        // apply.
        row.MarginCallLevel = hasLevel && level->MarginCallLevel > 0 ? level->MarginCallLevel : 100;
        row.StopOutLevel = hasLevel && level->StopOutLevel > 0 ? level->StopOutLevel : 50;
        rows.append(row);
    }
    // The stable sort keeps accounts with equal levels, and those with none, in plan order, so
    // rows do not swap places between refreshes for no reason.
    std::stable_sort(rows.begin(), rows.end(), [](const MarginRow& a, const MarginRow& b) {
        if (a.MarginLevel && b.MarginLevel)
            return *a.MarginLevel < *b.MarginLevel;
        return a.MarginLevel.has_value() && !b.MarginLevel;
    });
    return rows;
}

// " usd " takes the slow path and becomes "USD". Amounts are matched by this key, so differently
// written forms of a currency add up together.
QString LiveBookPnl::CurrencyKey(const QString& currency) {
    // Most currencies arrive as the key already: no copy then.
    bool plain = !currency.isEmpty() && !currency.front().isSpace() && !currency.back().isSpace();
    for (qsizetype i = 0; plain && i < currency.size(); ++i)
        plain = !currency[i].isLower();
    if (plain)
        return currency;
    const QString t = currency.trimmed().toUpper();
    return t.isEmpty() ? QStringLiteral("USD") : t;
}

// A zero or invalid move returns the text untouched, with its grouping and decimals. Otherwise the
// sum is written anew: "1,234.50" moved by -0.5 becomes "1234.00".
QString LiveBookPnl::Shift(const QString& text, const ExactDecimal& move) {
    if (move.IsZero() || !move.IsValid())
        return text;
    QString t = text;
    // The typographic minus is turned into a plain hyphen before parsing, so that a negative
    // figure written for display can be read back.
    if (t.contains(core::Decimal::TrueMinus))
        t.replace(core::Decimal::TrueMinus, u'-');
    std::optional<ExactDecimal> value = ExactDecimal::Parse(t);
    if (!value)  // grouped text ("1,234.50") is read through the strict reader
        value = trading::NumberText::ReadDecimal(t);
    if (!value)
        return text;
    const ExactDecimal sum = *value + move;
    if (!sum.IsValid())
        return text;
    static const core::Decimal::Shape twoDecimals = core::Decimal::ShapeOf(u"0.00");
    return sum.Format(twoDecimals);
}

std::optional<QString> LiveBookPnl::Shift(const std::optional<QString>& text, const ExactDecimal& move) {
    if (!text)
        return std::nullopt;
    return Shift(*text, move);
}

namespace {

// 10^-s for the scales a money figure is read at without text.
const std::array<ExactDecimal, 11>& FracUnits() {
    static const std::array<ExactDecimal, 11> units = [] {
        std::array<ExactDecimal, 11> u;
        for (int s = 0; s < int(u.size()); ++s)
            u[s] = *ExactDecimal::Parse(s == 0 ? QStringLiteral("1") : QStringLiteral("0.%1").arg(1, s, 10, QLatin1Char('0')));
        return u;
    }();
    return units;
}

// The shortest decimal of a money figure as whole units at a scale of at most 10, when it has one.
bool ShortUnitsOf(double value, qint64& units, int& scale) {
    // A money figure has few decimals: the first scale whose whole number of units divides back to the double
    // exactly is its shortest decimal. Below 2^50 units at most one whole number is that close, and the rounded
    // product finds it; a division of two exact doubles rounds as reading the decimal text does.
    static constexpr double pow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    // For 12.34, scale 0 gives 12 and scale 1 gives 12.3, neither equal to the value; scale 2
    // gives 1234 / 100, which matches, so the result is units 1234 at scale 2.
    for (int s = 0; s < int(std::size(pow10)); ++s) {
        const double scaled = value * pow10[s];
        // The negated test also stops on NaN, and larger scales would only make the product grow,
        // so there is no point in going on.
        if (!(std::fabs(scaled) < 0x1p50))
            break;
        const double whole = std::nearbyint(scaled);
        if (whole / pow10[s] == value) {
            units = qint64(whole);
            scale = s;
            return true;
        }
    }
    return false;
}

// The shortest decimal that reads back as the double (0.1 → 0.1), as ExactDecimal::FromDouble gives it, without
// the detour through a formatted QString: the coverage screen moves thousands of positions per update.
std::optional<ExactDecimal> ExactOf(double value) {
    // Tries the integer route first and falls back to text for values with more decimals or too
    // many units. The digits are plain ASCII, so widening them one by one is enough for the
    // parser.
    qint64 units = 0;
    int scale = 0;
    if (ShortUnitsOf(value, units, scale))
        return ExactDecimal(units) * FracUnits()[scale];
    char digits[64];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    if (ec != std::errc())
        return std::nullopt;
    char16_t wide[64];
    const qsizetype n = end - digits;
    for (qsizetype i = 0; i < n; ++i)
        wide[i] = char16_t(digits[i]);
    return ExactDecimal::Parse(QStringView(wide, n));
}

// Moves by currency: a book holds a handful of currencies, so a short list beats a hash.
class CcyMoves {
public:
    // Adds a zero entry for a currency not yet listed. The returned reference is good only until
    // the next new currency, since appending can move the entries.
    ExactDecimal& operator[](const QString& ccy) {
        for (auto& [key, move] : _moves)
            if (key == ccy)
                return move;
        _moves.append({ccy, ExactDecimal()});
        return _moves.back().second;
    }
    // Unlike the subscript, a lookup here adds nothing, so isEmpty still tells whether any move
    // was recorded.
    ExactDecimal value(const QString& ccy) const {
        for (const auto& [key, move] : _moves)
            if (key == ccy)
                return move;
        return {};
    }
    bool isEmpty() const { return _moves.isEmpty(); }

private:
    QList<std::pair<QString, ExactDecimal>> _moves;
};

struct BookMoves {
    CcyMoves Book;
    CcyMoves Hedge;
};

// Amounts in a currency without a move are shifted by zero and so keep their exact text.
QList<BookMoney> ShiftMoney(const QList<BookMoney>& money, const CcyMoves& moves) {
    QList<BookMoney> out = money;
    for (BookMoney& m : out)
        m.Amount = LiveBookPnl::Shift(m.Amount, moves.value(LiveBookPnl::CurrencyKey(m.Currency)));
    return out;
}

}  // namespace

// First moves the single rows while summing by currency, then applies those sums to the symbol and
// dealer totals. The totals are shifted, not added up again, so whatever else they contain is
// preserved.
CoverageBook LiveBookPnl::Apply(const CoverageBook& book, const QHash<QString, std::optional<double>>& baseFloat,
                                const NowFloat& nowFloat) {
    // Yields zero when either figure is missing or not finite, so such a position counts as
    // unmoved and its text stays.
    const auto moveOf = [&](const QString& positionId) -> ExactDecimal {
        const auto base = baseFloat.constFind(positionId);
        if (base == baseFloat.constEnd() || !base->has_value() || !nowFloat)
            return {};
        const std::optional<double> now = nowFloat(positionId);
        if (!now)
            return {};
        if (!std::isfinite(*now) || !std::isfinite(**base))
            return {};
        if (*now == **base)
            return {};
        // Both figures as whole units at their larger scale: one product gives the move.
        qint64 ua = 0;
        qint64 ub = 0;
        int sa = 0;
        int sb = 0;
        if (ShortUnitsOf(*now, ua, sa) && ShortUnitsOf(**base, ub, sb)) {
            static constexpr qint64 lift[] = {1, 10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000, 100'000'000,
                                              1'000'000'000, 10'000'000'000};
            // Now 12.5 and base 10.25 are 125 at scale 1 and 1025 at scale 2. Lifted to scale 2
            // the difference is 1250 - 1025 = 225, a move of 2.25.
            const int scale = std::max(sa, sb);
            // Units near 2^50 times ten billion do not fit in 64 bits, hence the 128-bit
            // arithmetic. A difference too large to narrow again goes through the decimals below.
            const __int128 diff = __int128(ua) * lift[scale - sa] - __int128(ub) * lift[scale - sb];
            if (diff > -(__int128(1) << 62) && diff < (__int128(1) << 62))
                return ExactDecimal(qint64(diff)) * FracUnits()[scale];
        }
        const auto a = ExactOf(*now);
        const auto b = ExactOf(**base);
        if (!a || !b)
            return {};
        const ExactDecimal m = *a - *b;
        return m.IsValid() ? m : ExactDecimal();
    };

    CoverageBook out = book;
    BookMoves dealer;
    // Rows are read from book and written into out only when they move, so unmoved ones stay shared.
    for (qsizetype si = 0; si < book.Symbols.size(); ++si) {
        const BookSymbol& cs = book.Symbols[si];
        CcyMoves symbolBook;
        CcyMoves symbolLegs;
        for (qsizetype i = 0; i < cs.ClientPositions.size(); ++i) {
            const BookClientPosition& c = cs.ClientPositions[i];
            const ExactDecimal m = moveOf(c.PositionId);
            if (m.IsZero())
                continue;
            const QString ccy = CurrencyKey(c.Currency);
            std::optional<QString> shifted = Shift(c.FloatingPnl, m);
            out.Symbols[si].ClientPositions[i].FloatingPnl = std::move(shifted);
            // Subtracted because the book stands opposite the client: a client's gain of 2.25
            // lowers the book by 2.25. Hedge legs are the book's own and are added further down.
            symbolBook[ccy] -= m;
            dealer.Book[ccy] -= m;
        }
        for (qsizetype i = 0; i < cs.HedgeAccount.Legs.size(); ++i) {
            const BookLeg& l = cs.HedgeAccount.Legs[i];
            const ExactDecimal m = moveOf(l.PositionId);
            if (m.IsZero())
                continue;
            const QString ccy = CurrencyKey(l.Currency);
            std::optional<QString> shifted = Shift(l.FloatingPnl, m);
            out.Symbols[si].HedgeAccount.Legs[i].FloatingPnl = std::move(shifted);
            symbolBook[ccy] += m;
            symbolLegs[ccy] += m;
            dealer.Hedge[ccy] += m;
        }
        if (!symbolBook.isEmpty()) {
            BookSymbol& s = out.Symbols[si];
            s.BookFloating = ShiftMoney(s.BookFloating, symbolBook);
        }
        // An account total that was absent at load stays absent, since there is no figure to move.
        if (!symbolLegs.isEmpty() && cs.HedgeAccount.Floating) {
            BookSymbol& s = out.Symbols[si];
            s.HedgeAccount.Floating = ShiftMoney(*s.HedgeAccount.Floating, symbolLegs);
        }
    }
    if (out.Dealer) {
        for (DealerPnlCcy& row : out.Dealer->ByCurrency) {
            const QString ccy = CurrencyKey(row.Currency);
            const ExactDecimal b = dealer.Book.value(ccy);
            const ExactDecimal h = dealer.Hedge.value(ccy);
            if (b.IsZero() && h.IsZero())
                continue;
            // With clients up 5 and hedge legs up 3 in one currency, the book moves by -5, the
            // hedge account by +3 and the dealer's result by -2.
            row.BookPnl = Shift(row.BookPnl, b);
            row.HedgeAccountPnl = Shift(row.HedgeAccountPnl, h);
            row.DealerPnl = Shift(row.DealerPnl, b + h);
        }
    }
    return out;
}

}  // namespace ondel::backoffice
