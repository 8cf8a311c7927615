// The statement writers over large inputs, each beside a baseline: copying the same cell texts into one string
// (HTML, CSV) or deflating the workbook's own XML (workbook). Goals: HTML and CSV within 3x, the workbook within 2x.
#include "BaselineRatio.h"
#include "../tests/support/WorkbookParts.h"

#include "shared/backoffice/statements/AccountStatement.h"
#include "shared/backoffice/statements/RangedStatement.h"
#include "shared/backoffice/statements/StatementCsv.h"
#include "shared/trading/statement/WorkbookPackage.h"

#include <QTimeZone>

#include <benchmark/benchmark.h>

using namespace ondel;
using namespace ondel::backoffice;

namespace {

// Times the HTML, CSV and workbook writers on synthetic deals and cash lines computed from their
// index, so the rows are the same on each run. Statements and baseline cell texts sit in function
// statics, built on first use and shared by the benchmarks that follow. Each benchmark gathers its
// inputs first and then hands two lambdas, the writer and its baseline, to BesideBaseline, so
// building the fixtures stays out of both. The workbook baselines first write the workbook once,
// then repackage the sheets read back from it.
constexpr int Deals = 100000;
constexpr int CashLines = 20000;

// The fields cycle with different periods, so their combinations vary without a random source.
// Deal 0 is a voided XAUUSD SELL of 0.01 lots with 2 digits; deal 97 is a voided EURUSD BUY of
// 0.48 with 5.
ManageDeal BenchDeal(int i, const QString& account) {
    ManageDeal d;
    d.Id = QStringLiteral("deal-%1").arg(i);
    d.AccountNumber = account;
    d.Ticket = 100000 + i;
    d.Symbol = i % 3 ? QStringLiteral("EURUSD") : QStringLiteral("XAUUSD");
    d.Digits = i % 3 ? 5 : 2;
    d.Side = i % 2 ? QStringLiteral("BUY") : QStringLiteral("SELL");
    // One deal in 97 is voided, which makes 1,031 of the 100,000.
    d.Status = i % 97 ? QStringLiteral("CLOSED") : QStringLiteral("VOIDED");
    d.Volume = 0.01 * (1 + i % 50);
    // Prices are texts with five decimals whatever Digits says. The open price repeats after 1,000
    // deals and the close price after 777, so the two match up to deal 776 and part at deal 777
    // (1.10777 against 1.10000).
    d.OpenPrice = QString::number(1.1 + (i % 1000) * 0.00001, 'f', 5);
    d.ClosePrice = QString::number(1.1 + (i % 777) * 0.00001, 'f', 5);
    d.Commission = -0.07 * (1 + i % 5);
    d.Swap = (i % 7 - 3) * 0.11;
    // Runs from -37.00 to 36.63 on a cycle of its own; it is not worked out from the prices, side
    // or volume.
    d.RealizedPnl = (i % 200 - 100) * 0.37;
    // The sum is done in int: the last deal gives 1767225600 + 5999940, which still fits in 32
    // bits. A much larger Deals would need a 64-bit operand.
    d.OpenedAt = QDateTime::fromSecsSinceEpoch(1767225600 + i * 60, QTimeZone::utc()).toString(Qt::ISODate);
    // 3700 seconds is 1 h 1 min 40 s, which is why the baseline cells carry the fixed duration
    // text "1h 1m".
    d.ClosedAt = QDateTime::fromSecsSinceEpoch(1767225600 + i * 60 + 3700, QTimeZone::utc()).toString(Qt::ISODate);
    return d;
}

QList<ManageDeal> BenchDeals(const QString& account) {
    QList<ManageDeal> deals;
    deals.reserve(Deals);
    for (int i = 0; i < Deals; ++i)
        deals.append(BenchDeal(i, account));
    return deals;
}

// The static is built by the first caller and lives to the end of the run, so the returned
// reference stays valid in each benchmark that takes it.
const AccountStatement& BenchAccountStatement() {
    static const AccountStatement s = [] {
        ManageAccount a;
        a.Id = QStringLiteral("acc-1");
        a.AccountNumber = QStringLiteral("10042");
        a.FullName = QStringLiteral("Ann Example");
        a.Currency = QStringLiteral("USD");
        a.Leverage = 100;
        QList<AccountTimelineRow> ledger;
        for (int i = 0; i < CashLines; ++i) {
            AccountTimelineRow r;
            r.Kind = QStringLiteral("Ledger");
            r.Time = QDateTime::fromSecsSinceEpoch(1767225600 + i * 600, QTimeZone::utc()).toString(Qt::ISODate);
            r.TxType = QStringLiteral("DEPOSIT");
            // The amount is a text here, from 10.25 to 1009.25, repeating after 1,000 lines.
            r.Amount = QString::number(10 + i % 1000) + QStringLiteral(".25");
            r.Status = QStringLiteral("COMPLETED");
            r.Note = QStringLiteral("wire %1").arg(i);
            ledger.append(r);
        }
        // Positions are a loaded section without rows, so the deals and the cash lines make up the
        // volume.
        return AccountStatement(a, StatementCsv::Section<ManagePosition>::Loaded({}), StatementCsv::Section<ManageDeal>::Loaded(BenchDeals("10042")),
                                StatementCsv::Section<AccountTimelineRow>::Loaded(ledger), QDateTime::currentDateTimeUtc(), {"Bench", "", "#123456"});
    }();
    return s;
}

// Unlike the account statement, this one covers two accounts, the first with all the rows and the
// second with none.
const RangedStatement& BenchRanged() {
    static const RangedStatement s = [] {
        StatementAccount a;
        a.Summary.AccountNumber = QStringLiteral("10042");
        a.Summary.Currency = QStringLiteral("USD");
        a.FullName = QStringLiteral("Ann Example");
        a.Trades = BenchDeals("10042");
        for (int i = 0; i < CashLines; ++i) {
            FundsHistoryRow r;
            r.Type = i % 2 ? QStringLiteral("DEPOSIT") : QStringLiteral("WITHDRAWAL");
            r.Amount = (i % 2 ? 1 : -1) * (10 + i % 1000) + 0.25;
            r.Note = QStringLiteral("wire %1").arg(i);
            r.At = QDateTime::fromSecsSinceEpoch(1767225600 + i * 600, QTimeZone::utc()).toString(Qt::ISODateWithMs);
            r.Status = QStringLiteral("COMPLETED");
            a.Cash.append(r);
        }
        // The copy keeps the name and currency. Clearing its lists leaves those of the first
        // account as they are, since Qt containers detach when changed.
        StatementAccount b = a;
        b.Summary.AccountNumber = QStringLiteral("10043");
        b.Trades.clear();
        b.Cash.clear();
        // The clock is read once, so that the range's end and the argument after it are the same
        // instant, exactly thirty days after the start.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        return RangedStatement(QStringLiteral("Desk"), now.addDays(-30), now, now, {a, b}, std::nullopt, true, {"Bench", "", "#123456"});
    }();
    return s;
}

// The cell texts a writer puts out, ready made: the baseline copies them into one string with a separator.
QStringList BenchCells() {
    // Gives 13 texts for each deal and 4 for each cash line, 1,380,000 in all. Numbers are
    // formatted here, ahead of the measurement, so the baseline pays for copying alone.
    static const QStringList cells = [] {
        QStringList out;
        // RealizedPnl is dereferenced without a check, which holds because BenchDeal sets it on
        // each deal.
        for (const ManageDeal& d : BenchDeals("10042"))
            out << QString::number(d.Ticket) << d.Symbol << d.Side << QString::number(d.Volume, 'f', 2) << d.OpenPrice << d.ClosePrice
                << d.OpenedAt << d.ClosedAt << QStringLiteral("1h 1m") << QString::number(d.Commission, 'f', 2) << QString::number(d.Swap, 'f', 2)
                << QString::number(*d.RealizedPnl, 'f', 2) << d.Status;
        for (int i = 0; i < CashLines; ++i)
            out << QStringLiteral("2026-01-01 00:00:00") << QStringLiteral("Deposit") << QStringLiteral("1,010.25") << QStringLiteral("wire %1").arg(i);
        return out;
    }();
    return cells;
}

// The separator follows the last cell too: "a" and "b" with a comma give "a,b,". Nothing is
// reserved, so the string's regrowth is part of the baseline's cost.
QString BenchCopy(const QStringList& cells, QLatin1StringView between) {
    QString out;
    for (const QString& c : cells) {
        out += c;
        out += between;
    }
    return out;
}

// The workbook's parts, read back from its archive, to be deflated again as the baseline.
QList<trading::WorkbookPackage::Sheet> BenchParts(const QByteArray& xlsx, int sheets, QString& styles) {
    styles = test::ZipPart(xlsx, "xl/styles.xml");
    QList<trading::WorkbookPackage::Sheet> out;
    // Worksheet parts are numbered from 1, and only as many as the caller asks for are read, so
    // the count passed in must match what the statement writes.
    for (int i = 1; i <= sheets; ++i)
        out.append({QStringLiteral("S%1").arg(i), QString(), test::ZipPart(xlsx, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i).toUtf8().constData())});
    return out;
}

void BM_AccountStatementHtml(benchmark::State& state) {
    const AccountStatement& s = BenchAccountStatement();
    const QStringList cells = BenchCells();
    bench::BesideBaseline(state, [&] { benchmark::DoNotOptimize(s.ToHtml()); },
                          [&] { benchmark::DoNotOptimize(BenchCopy(cells, QLatin1StringView("</td><td>"))); });
}
BENCHMARK(BM_AccountStatementHtml)->Unit(benchmark::kMillisecond);

void BM_AccountStatementWorkbook(benchmark::State& state) {
    const AccountStatement& s = BenchAccountStatement();
    QString styles;
    // This first ToXlsx only supplies the XML. The ratio then sets making the XML and packing it
    // against packing alone.
    const auto parts = BenchParts(s.ToXlsx().Bytes, 4, styles);
    bench::BesideBaseline(state, [&] { benchmark::DoNotOptimize(s.ToXlsx()); },
                          [&] { benchmark::DoNotOptimize(trading::WorkbookPackage::Build(parts, styles)); });
}
BENCHMARK(BM_AccountStatementWorkbook)->Unit(benchmark::kMillisecond);

void BM_AccountStatementCsv(benchmark::State& state) {
    const QList<ManageDeal> deals = BenchDeals("10042");
    ManageAccount a;
    a.AccountNumber = QStringLiteral("10042");
    const auto positions = StatementCsv::Section<ManagePosition>::Loaded({});
    const auto dealSection = StatementCsv::Section<ManageDeal>::Loaded(deals);
    const auto ledger = StatementCsv::Section<AccountTimelineRow>::Loaded({});
    // Fixed before the measurement, so each pass of Build gets the same time.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QStringList cells = BenchCells();
    bench::BesideBaseline(state, [&] { benchmark::DoNotOptimize(StatementCsv::Build(a, positions, dealSection, ledger, now)); },
                          [&] { benchmark::DoNotOptimize(BenchCopy(cells, QLatin1StringView(","))); });
}
BENCHMARK(BM_AccountStatementCsv)->Unit(benchmark::kMillisecond);

void BM_RangedStatementHtml(benchmark::State& state) {
    const RangedStatement& s = BenchRanged();
    const QStringList cells = BenchCells();
    bench::BesideBaseline(state, [&] { benchmark::DoNotOptimize(s.ToHtml()); },
                          [&] { benchmark::DoNotOptimize(BenchCopy(cells, QLatin1StringView("</td><td>"))); });
}
BENCHMARK(BM_RangedStatementHtml)->Unit(benchmark::kMillisecond);

void BM_RangedStatementCsv(benchmark::State& state) {
    const RangedStatement& s = BenchRanged();
    const QStringList cells = BenchCells();
    bench::BesideBaseline(state, [&] { benchmark::DoNotOptimize(s.ToCsv()); },
                          [&] { benchmark::DoNotOptimize(BenchCopy(cells, QLatin1StringView(","))); });
}
BENCHMARK(BM_RangedStatementCsv)->Unit(benchmark::kMillisecond);

void BM_RangedStatementWorkbook(benchmark::State& state) {
    const RangedStatement& s = BenchRanged();
    QString styles;
    // Three sheets are read back here, against four for the account statement.
    const auto parts = BenchParts(s.ToXlsx().Bytes, 3, styles);
    bench::BesideBaseline(state, [&] { benchmark::DoNotOptimize(s.ToXlsx()); },
                          [&] { benchmark::DoNotOptimize(trading::WorkbookPackage::Build(parts, styles)); });
}
BENCHMARK(BM_RangedStatementWorkbook)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
