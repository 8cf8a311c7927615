// Back-office trading-accounts list of 100,000 accounts.
// Goals: ClientList.Filter and ClientList::Matching with a typed search (one keystroke, the first one on a list
// just loaded included) within one 16 ms frame; AccountListCsv.Build of the whole list for the export.
#include "shared/backoffice/accounts/AccountListCsv.h"
#include "shared/backoffice/accounts/ClientList.h"
#include "shared/backoffice/accounts/ClientListIndex.h"

#include "BaselineRatio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

using ondel::backoffice::AccountListCsv;
using ondel::backoffice::ClientList;
using ondel::backoffice::ClientListIndex;
using ondel::backoffice::ManageAccount;

namespace {

const QList<ManageAccount>& HundredThousandAccounts() {
    static const QList<ManageAccount> accounts = [] {
        static const char* const first[] = {"Ann", "Björn", "Chidi", "Dana", "Emil", "Fatima", "Goran", "Hana", "Ivo", "Jun"};
        static const char* const last[] = {"Lee", "Novak", "Okafor", "Silva", "Tanaka", "Meyer", "Haddad", "Kowalski", "Rossi", "Dubois"};
        QList<ManageAccount> out;
        out.reserve(100'000);
        for (int i = 0; i < 100'000; ++i) {
            ManageAccount a;
            a.Id = QStringLiteral("acc-%1").arg(i);
            a.AccountNumber = QString::number(5'000'000 + i);
            a.FullName = QString::fromUtf8(first[i % 10]) + u' ' + QString::fromUtf8(last[(i / 10) % 10]) + u' ' + QString::number(i % 997);
            a.Email = QStringLiteral("client%1@mail%2.example").arg(i).arg(i % 37);
            a.AccountMode = i % 3 ? QStringLiteral("LIVE") : QStringLiteral("DEMO");
            a.Status = i % 17 ? QStringLiteral("ACTIVE") : QStringLiteral("SUSPENDED");
            a.KycStatus = i % 11 ? QStringLiteral("APPROVED") : QStringLiteral("PENDING");
            a.GroupId = QStringLiteral("grp-%1").arg(i % 12);
            a.GroupName = QStringLiteral("Group %1").arg(i % 12);
            a.Country = QStringLiteral("DE");
            a.Leverage = 100;
            a.Balance = double(i % 100'000) * 1.25;
            a.Credit = double(i % 50);
            a.IsCoverage = i == 77;
            out.append(a);
        }
        return out;
    }();
    return accounts;
}

// One keystroke of a search typed into the list: the whole list is filtered again for the text so far
// (ClientList::Filter, whose matches are read in place), beside the same filter with its matches copied into a list
// of their own (what it handed back before). "slowest_ms" is the slowest keystroke of the case. Goal: every
// keystroke within 16 ms. The list is prepared as it is when it loads (BackOfficeClient::FetchManageAccountsAsync),
// untimed: a case run after the first-keystroke ones, whose fresh lists take the index cache's places, would
// otherwise make the list's index again in its first timed keystroke.
void BM_ClientListFilterTypedSearch(benchmark::State& state, const char* typed) {
    const auto& accounts = HundredThousandAccounts();
    const QString text = QString::fromUtf8(typed);
    ClientList::Prepare(accounts);
    double slowest = 0;
    ondel::bench::BesideBaseline(
        state,
        [&] {
            const auto t0 = std::chrono::steady_clock::now();
            const auto matches = ClientList::Filter(accounts, ClientList::Live, false, text, {});
            benchmark::DoNotOptimize(matches.size());
            slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        },
        [&] { benchmark::DoNotOptimize(ClientList::Filter(accounts, ClientList::Live, false, text, {}).ToList().size()); });
    state.counters["slowest_ms"] = slowest;
}
BENCHMARK_CAPTURE(BM_ClientListFilterTypedSearch, first_letter, "o")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ClientListFilterTypedSearch, name, "okafor")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ClientListFilterTypedSearch, email, "client4242@")->Unit(benchmark::kMillisecond);

// The same keystroke as row indexes, for a view that shows the rows in place.
void BM_ClientListMatchingTypedSearch(benchmark::State& state, const char* typed) {
    const auto& accounts = HundredThousandAccounts();
    const QString text = QString::fromUtf8(typed);
    ClientList::Prepare(accounts);
    for (auto _ : state)
        benchmark::DoNotOptimize(ClientList::Matching(accounts, ClientList::Live, false, text, {}).size());
}
BENCHMARK_CAPTURE(BM_ClientListMatchingTypedSearch, first_letter, "o")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ClientListMatchingTypedSearch, name, "okafor")->Unit(benchmark::kMillisecond);

// The first keystroke on a list just loaded: a fresh copy of the list each time (another list to the filter),
// loaded as BackOfficeClient::FetchManageAccountsAsync loads it (ClientList::Prepare, untimed: it runs with the
// answer's reading), then one keystroke through ClientList::Filter or ClientList::Matching.
void BM_ClientListFirstKeystroke(benchmark::State& state, bool rows) {
    const auto& accounts = HundredThousandAccounts();
    const QString text = QStringLiteral("okafor");
    for (auto _ : state) {
        state.PauseTiming();
        QList<ManageAccount> loaded = accounts;
        loaded.detach();
        ClientList::Prepare(loaded);
        state.ResumeTiming();
        if (rows)
            benchmark::DoNotOptimize(ClientList::Matching(loaded, ClientList::Live, false, text, {}).size());
        else
            benchmark::DoNotOptimize(ClientList::Filter(loaded, ClientList::Live, false, text, {}).size());
        state.PauseTiming();
        loaded = {};
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_ClientListFirstKeystroke, filter, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ClientListFirstKeystroke, matching, true)->Unit(benchmark::kMillisecond);

// The same keystroke over the list prepared once when it loaded (what the screen filters as staff type).
void BM_ClientListIndexTypedSearch(benchmark::State& state, const char* typed) {
    static const ClientListIndex index(HundredThousandAccounts());
    const QString text = QString::fromUtf8(typed);
    for (auto _ : state)
        benchmark::DoNotOptimize(index.Matching(ClientList::Live, false, text, {}).size());
}
BENCHMARK_CAPTURE(BM_ClientListIndexTypedSearch, first_letter, "o")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ClientListIndexTypedSearch, name, "okafor")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ClientListIndexTypedSearch, email, "client4242@")->Unit(benchmark::kMillisecond);

// Preparing the index once, when the list loads.
void BM_ClientListIndexBuild(benchmark::State& state) {
    const auto& accounts = HundredThousandAccounts();
    for (auto _ : state)
        benchmark::DoNotOptimize(ClientListIndex(accounts).Size());
}
BENCHMARK(BM_ClientListIndexBuild)->Unit(benchmark::kMillisecond);

// A chip with nothing typed: the longest answer the filter gives (two thirds of the list).
void BM_ClientListFilterChipOnly(benchmark::State& state) {
    const auto& accounts = HundredThousandAccounts();
    for (auto _ : state)
        benchmark::DoNotOptimize(ClientList::Filter(accounts, ClientList::Live, false, {}, {}).size());
}
BENCHMARK(BM_ClientListFilterChipOnly)->Unit(benchmark::kMillisecond);

void BM_AccountListCsvBuild(benchmark::State& state) {
    const auto& accounts = HundredThousandAccounts();
    for (auto _ : state)
        benchmark::DoNotOptimize(AccountListCsv::Build(accounts).size());
}
BENCHMARK(BM_AccountListCsvBuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
