/*
 * Builds a JSON document as UTF-8 bytes, depending on nothing but the row count, so different
 * parsers can be timed on identical input.
 */
#pragma once

#include <QByteArray>
#include <QString>

// The history answer the record and JSON benchmarks read: closed trades with two closes each.
inline QByteArray HistoryAnswer(int rows) {
    QByteArray out = R"({"rows":[)";
    for (int i = 0; i < rows; ++i) {
        // The comma goes before each row but the first, so zero rows still give a valid empty
        // array.
        if (i)
            out += ',';
        // The ".5" after the third marker is literal text: row 501 gets id h-501, ticket 200501
        // and realizedPnl 1.5.
        out += QStringLiteral(
                   R"({"id":"h-%1","ticket":%2,"symbol":{"name":"GBPUSD","digits":5},"side":"BUY","volume":1,)"
                   R"("openPrice":1.25,"closePrice":"1.26","swap":-0.5,"commission":-2,"realizedPnl":%3.5,)"
                   R"("closedAt":"2024-03-02T10:00:00Z","createdAt":"2024-03-01T10:00:00Z","status":"closed",)"
                   R"("closes":[{"at":"2024-03-02T09:00:00Z","volume":0.4,"price":"1.2601","pnl":40,"final":false},)"
                   R"({"at":"2024-03-02T10:00:00Z","volume":0.6,"price":1.26,"pnl":60,"final":true}],)"
                   R"("closeExecution":{"venue":"LP1","slippage":0.10},"lastCloseAt":"2024-03-02T10:00:00Z"})")
                   .arg(i).arg(200000 + i).arg(i % 500)
                   .toUtf8();
    }
    return out + "]}";
}
