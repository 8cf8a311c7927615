// The back office's trading records read from whole answers: 10,000 staff positions and 10,000 deals, each
// beside the parse of the same bytes (the counter "ratio" is the records' time over the parse's).
#pragma once

#include "BaselineRatio.h"
#include "shared/backoffice/records/ManageDeal.h"
#include "shared/backoffice/records/ManagePosition.h"
#include "shared/io/Json.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>
#include <QString>

namespace ondel::bench::staff_i {

// Answers with an object holding "rows", the key the positions benchmark looks up. Values repeat
// on different cycles (700 accounts, 400 open prices, 4 currencies), so neighbouring rows differ
// while the bytes stay the same from run to run.
inline QByteArray StaffPositionsAnswer(int rows) {
    // Upper and lower case are mixed, so the records meet both spellings. The index is i % 4 while
    // the side follows i % 2, so BUY rows get only EUR or JPY and SELL rows only usd or gbp.
    static const char* const currencies[] = {"usd", "EUR", "gbp", "JPY"};
    QByteArray out = R"({"rows":[)";
    for (int i = 0; i < rows; ++i) {
        if (i)
            out += ',';
        // Digits are pasted after fixed text to form decimals: row 0 has volume "0.10", open price
        // 1.08500 and floating profit -250.25, and row 250 has 0.25. Adding 10 to the volume
        // digits keeps them two wide. Prices and amounts come partly as numbers, partly as
        // strings, and slPrice is null, so the reader meets each form.
        out += QStringLiteral(
                   R"({"id":"pos-%1","accountId":"acc-%2","accountNumber":"5%2","symbolName":"EURUSD","digits":5,)"
                   R"("side":"%3","volume":"0.%4","openPrice":1.0%5,"currentPrice":1.0%6,"floatingPnl":%7.25,)"
                   R"("bookType":"B_BOOK","slPrice":null,"tpPrice":"1.1","accountFullName":"Client %2","groupId":"g1",)"
                   R"("groupName":"Retail","openedAt":"2024-03-01T10:00:00Z","swap":-0.%8,"commission":"-3.50",)"
                   R"("contractSize":100000,"ticket":%9,"covered":false,"coveragePositionId":"","isCoverageLeg":false,)"
                   R"("accountMode":"LIVE","quoteCurrency":"usd","accountCurrency":"%10","fxRate":0.92,)"
                   R"("askMarkup":"0.0002","bidMarkup":0.0001,"spreadRule":"target","targetSpread":0.0002,)"
                   R"("slAmount":12.50,"tpAmount":"25.00","isInternal":false})")
                   .arg(i)
                   .arg(i % 700)
                   .arg(i % 2 ? "BUY" : "SELL")
                   .arg(i % 90 + 10)
                   .arg(8500 + i % 400)
                   .arg(8600 + i % 300)
                   .arg(i % 500 - 250)
                   .arg(i % 97)
                   .arg(100000000 + i)
                   .arg(currencies[i % 4])
                   .toUtf8();
    }
    return out + "]}";
}

inline QByteArray DealsAnswer(int rows) {
    QByteArray out = "[";
    for (int i = 0; i < rows; ++i) {
        if (i)
            out += ',';
        // A marker used twice takes one value in both places: %5 gives the open price once as a
        // string and once as a number in openExecution, and %8 gives both times the same seconds.
        // Row 0 is a SELL of 0.10 opened at 2350.10, closed at 2348.10, with a profit of
        // "-150.50".
        out += QStringLiteral(
                   R"({"id":"deal-%1","accountNumber":"5%2","accountFullName":"Client %2","symbol":"XAUUSD","digits":2,)"
                   R"("side":"%3","status":"CLOSED","volume":0.%4,"openPrice":"2350.%5","closePrice":"2348.%6",)"
                   R"("commission":-1.2,"swap":0,"realizedPnl":"%7.50","closedAt":"2024-05-01T12:00:%8Z","ticket":%9,)"
                   R"("covered":false,"coveragePositionId":"","coverageAutoHedged":false,"bookType":"A_BOOK",)"
                   R"("openedAt":"2024-05-01T10:00:%8Z","deleted":false,"pendingAction":null,)"
                   R"("openExecution":{"platform":"WEB","orderType":"MARKET","price":2350.%5,"requested":"2350.00","lp":null},)"
                   R"("closeExecution":{"platform":"DESKTOP","reason":"TP","price":2348.%6,"slippage":0.5}})")
                   .arg(i)
                   .arg(i % 700)
                   .arg(i % 2 ? "BUY" : "SELL")
                   .arg(i % 90 + 10)
                   .arg(i % 90 + 10)
                   .arg(i % 80 + 10)
                   .arg(i % 300 - 150)
                   .arg(i % 60, 2, 10, QLatin1Char('0'))
                   .arg(200000000 + i)
                   .toUtf8();
    }
    return out + "]";
}

inline void BM_StaffPositions10000BesideParse(benchmark::State& state) {
    const QByteArray answer = StaffPositionsAnswer(10000);
    const io::JsonElement root = io::ParseJson(answer);
    BesideBaseline(
        state,
        [&] {
            QList<backoffice::ManagePosition> rows;
            // The list is built anew on each pass, so its allocation is part of the measured work;
            // reserving keeps that to one block instead of repeated growth.
            rows.reserve(10000);
            for (const io::JsonElement& row : root[u"rows"].Items())
                if (auto p = backoffice::ManagePosition::FromJson(row))
                    rows.append(*p);
            benchmark::DoNotOptimize(rows);
        },
        [&] { benchmark::DoNotOptimize(io::ParseJson(answer)); });
    state.SetItemsProcessed(state.iterations() * 10000);
}

inline void BM_StaffDeals10000BesideParse(benchmark::State& state) {
    const QByteArray answer = DealsAnswer(10000);
    const io::JsonElement root = io::ParseJson(answer);
    BesideBaseline(
        state,
        [&] {
            QList<backoffice::ManageDeal> rows;
            rows.reserve(10000);
            // The deals answer is itself the array, so its items are walked without a key, and
            // each result is appended without a test.
            for (const io::JsonElement& row : root.Items())
                rows.append(backoffice::ManageDeal::FromJson(row));
            benchmark::DoNotOptimize(rows);
        },
        [&] { benchmark::DoNotOptimize(io::ParseJson(answer)); });
    state.SetItemsProcessed(state.iterations() * 10000);
}

}  // namespace ondel::bench::staff_i

// BENCHMARK registers through a static object in the source file that includes this header, so
// including it in two sources of one program would list these benchmarks twice.
BENCHMARK(ondel::bench::staff_i::BM_StaffPositions10000BesideParse)->Unit(benchmark::kMillisecond);
BENCHMARK(ondel::bench::staff_i::BM_StaffDeals10000BesideParse)->Unit(benchmark::kMillisecond);
