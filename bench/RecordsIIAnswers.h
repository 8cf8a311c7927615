// The client-money and audit answers of the back office: a 10,000-row funds-requests answer and a 10,000-entry
// audit page, each read into records beside the parse of the same bytes (the counter "ratio": records / parse).
#pragma once

#include "BaselineRatio.h"
#include "shared/backoffice/records/FundsRequest.h"
#include "shared/backoffice/records/ManageAuditRow.h"
#include "shared/io/Json.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

namespace ondel::bench {

// Builds one object with its rows under "rows". The varying fields come from the row index alone,
// so the same count gives the same bytes on each run. A count of zero still closes to a valid
// empty array.
inline QByteArray FundsRequestsAnswer(int rows) {
    QByteArray out = R"({"currentAdminId":"adm-1","withdrawalApproval":"DUAL","rows":[)";
    for (int i = 0; i < rows; ++i) {
        if (i)
            out += ',';
        out += QStringLiteral(
                   R"({"id":"fr-%1","type":"%2","status":"%3","amount":"%4.50","note":"Client note %1 \u00e9","accountId":"acc-%5",)"
                   R"("accountNumber":"10%5","accountFullName":"Client Number %5","currentBalance":%6.25,)"
                   R"("markedByAdminId":"%7","markedByAdminEmail":"%8","createdAt":"2026-03-01T10:%9:00Z",)"
                   R"("bookedBalanceAfter":%6.7e1,"currency":"USD","source":"%10","createdByAdminName":"Sam",)"
                   R"("paymentMethodName":"Wire","reference":"REF-%1"})")
                   .arg(i)
                   .arg(i % 2 ? "DEPOSIT" : "WITHDRAWAL")
                   .arg(i % 5 ? "PENDING" : "COMPLETED")
                   .arg(100 + i % 900)
                   .arg(i % 700)
                   .arg(5000 + i % 3000)
                   .arg(i % 3 ? "" : "adm-2")
                   .arg(i % 3 ? "" : "two@x")
                   .arg(i % 60, 2, 10, QLatin1Char('0'))
                   .arg(i % 4 ? "CLIENT" : "STAFF")
                   .toUtf8();
    }
    return out + "]}";
}

// The root here is a bare array, not an object with "rows", because the benchmark hands it
// straight to ListFromJson.
inline QByteArray AuditPageAnswer(int entries) {
    QByteArray out = "[";
    for (int i = 0; i < entries; ++i) {
        if (i)
            out += ',';
        // Tickets start at 4000000000, past the signed 32-bit limit of 2147483647, so the sum is
        // made in 64 bits. The minute is padded to two digits to keep the time well formed: entry
        // 7 gives 10:07. The diffLines array mixes strings with a number, a boolean and an object.
        out += QStringLiteral(
                   R"({"id":"au-%1","action":"POSITION_MODIFY","createdAt":"2026-03-01T10:%2:00Z","actorEmail":"staff%3@broker.x",)"
                   R"("actionLabel":"Modified position","entityType":"POSITION","entityId":"pos-%1","href":"/positions/pos-%1",)"
                   R"("order":{"symbol":"EURUSD","side":"%4","lots":"0.%5","ticket":%6,"accountNumber":"10%3"},)"
                   R"("diffLines":["sl: 1.0850 -> 1.08%7","tp: null -> 1.1000",%8,true,{"from":1,"to":2}],)"
                   R"("createdAtLabel":"01 Mar 10:%2","entityLabel":"#%6","actorKind":"STAFF","source":""})")
                   .arg(i)
                   .arg(i % 60, 2, 10, QLatin1Char('0'))
                   .arg(i % 40)
                   .arg(i % 2 ? "BUY" : "SELL")
                   .arg(10 + i % 90)
                   .arg(4000000000LL + i)
                   .arg(i % 100, 2, 10, QLatin1Char('0'))
                   .arg(i % 7)
                   .toUtf8();
    }
    return out + "]";
}

inline void BM_FundsRequestsBesideParse10000(benchmark::State& state) {
    const QByteArray answer = FundsRequestsAnswer(10000);
    // Parsed once, ahead of the measured callables, so the first one covers only the reading of
    // records.
    const io::JsonElement root = io::ParseJson(answer);
    BesideBaseline(
        state, [&] { benchmark::DoNotOptimize(backoffice::FundsRequests::FromJson(root)); },
        [&] { benchmark::DoNotOptimize(io::ParseJson(answer)); });
    state.SetItemsProcessed(state.iterations() * 10000);
}

inline void BM_AuditPageBesideParse10000(benchmark::State& state) {
    const QByteArray answer = AuditPageAnswer(10000);
    const io::JsonElement root = io::ParseJson(answer);
    BesideBaseline(
        state,
        [&] {
            auto entries = backoffice::AuditEntry::ListFromJson(root);
            // SkipWithError marks the run as failed but does not leave the lambda, so the next
            // statement still runs and must not dereference a refused result.
            if (!entries)
                state.SkipWithError("audit page refused");
            benchmark::DoNotOptimize(backoffice::AuditPage{entries.Ok() ? *entries : QList<backoffice::AuditEntry>{}, true});
        },
        [&] { benchmark::DoNotOptimize(io::ParseJson(answer)); });
    // The factor must equal the count given to AuditPageAnswer, or the items per second come out
    // wrong.
    state.SetItemsProcessed(state.iterations() * 10000);
}

}  // namespace ondel::bench

BENCHMARK(ondel::bench::BM_FundsRequestsBesideParse10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ondel::bench::BM_AuditPageBesideParse10000)->Unit(benchmark::kMillisecond);
