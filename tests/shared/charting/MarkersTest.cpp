#include "shared/charting/TradeMarker.h"

#include <gtest/gtest.h>

using namespace ondel::charting;
using ondel::api::HistoryClose;
using ondel::api::HistoryRow;
using ondel::api::PositionInfo;

namespace {
HistoryRow Row(QString id, QString symbol = "EURUSD") {
    HistoryRow r;
    r.Id = std::move(id);
    r.Symbol = std::move(symbol);
    r.IsBuy = true;
    r.Volume = 0.3;
    r.OpenPrice = 1.0845;
    r.ClosePrice = 1.0900;
    r.OpenedAt = "2024-03-04T10:00:00Z";
    r.ClosedAt = "2024-03-04T12:00:00";
    r.RealizedPnl = 10;
    r.Swap = -1;
    r.Commission = -2;
    r.Ticket = 77;
    r.Status = "closed";
    return r;
}
}  // namespace

TEST(TradeMarker, FromARowOrOneOfItsCloses) {
    const HistoryRow r = Row("h1");
    const auto whole = *TradeMarker::From(r, std::nullopt);
    EXPECT_EQ(whole.OpenMs, 1709546400000);
    EXPECT_EQ(whole.CloseMs, 1709553600000);   // no offset: UTC
    EXPECT_TRUE(whole.HasExit());
    EXPECT_TRUE(whole.Profit);
    EXPECT_EQ(whole.EntryLabel(5), "BUY 0.3 @ 1.08450");
    EXPECT_EQ(whole.ExitLabel(5), "CLOSE @ 1.09000");
    const auto leg = *TradeMarker::From(r, HistoryClose{"2024-03-04T11:00:00Z", 0.1, std::nullopt, -4, 0, false});
    EXPECT_FALSE(leg.HasExit());
    EXPECT_FALSE(leg.Profit);
    EXPECT_EQ(leg.Volume, 0.1);
    HistoryRow noOpen = r;
    noOpen.OpenedAt = "yesterday";
    EXPECT_FALSE(TradeMarker::From(noOpen, std::nullopt));
    EXPECT_EQ(TradeMarker::Ms(""), 0);
}

TEST(TradeHistoryMarks, BuildsMarksOfClosesRowsAndOpenPositions) {
    HistoryRow partial = Row("p", "eurusd");
    partial.OpenedAt = "2024-03-04T09:00:00Z";
    partial.Closes = {{"2024-03-04T11:00:00Z", 0.1, 1.09, 5, 0, false},
                      {"2024-03-04T11:30:00Z", 0.1, std::nullopt, 1, 0, false},
                      {"2024-03-04T12:00:00Z", 0.1, 1.095, 6, 0, true}};
    HistoryRow unusable = Row("u");
    unusable.Closes = {{"", 0.1, 1.09, 5, 0, false}};
    HistoryRow openRow = Row("o");
    openRow.Status = "OPEN";
    openRow.Closes = {{"", 0.1, 1.09, 5, 0, false}};
    HistoryRow deal = Row("d");
    deal.Deal = HistoryClose{"2024-03-04T11:00:00Z", 0.1, 1.09, 5, 0, false};
    deal.Closes = partial.Closes;
    PositionInfo live;
    live.Id = "live";
    live.IsBuy = true;
    live.Symbol = "EURUSD";
    live.OpenPrice = 1.08;
    live.Volume = 0.2;
    live.OpenedAt = "2024-03-04T08:00:00Z";
    PositionInfo undated = live;
    undated.OpenedAt = "";

    const auto marks = TradeHistoryMarks::Build("EURUSD", {partial, unusable, openRow, deal, Row("x", "GBPUSD")},
                                                {live, undated});
    QStringList ids;
    for (const auto& m : marks)
        ids << m.Id;
    EXPECT_EQ(ids, QStringList({"live", "p#0", "p#2", "u", "d"}));
    const auto& u = marks[3];
    EXPECT_EQ(u.Pnl, 10 - 1 - 2);
    EXPECT_TRUE(marks[0].IsOpen);

    const auto time = [](qint64 ms) { return QString::number(ms / 1000); };
    EXPECT_EQ(TradeHistoryMarks::Describe(marks[0], "EURUSD", 5, "USD", time),
              QStringList({"BUY 0.20 EURUSD", u"Open 1.08000 · 1709539200"_qs, "Open position"}));
    TradeHistoryMark noClose = u;
    noClose.ClosePrice = 0;
    EXPECT_EQ(TradeHistoryMarks::Describe(noClose, "EURUSD", 5, "USD", time),
              QStringList({"#77 BUY 0.30 EURUSD", u"Open 1.08450 · 1709546400"_qs, "P/L 7.00 USD"}));
}

TEST(AlertMarker, KeepsTwentyPerSymbolAndReplacesRepeats) {
    QList<AlertMarker> list;
    list = AlertMarker::Add(list, {"GBPUSD", "below", 1.2, 1.2, 1000});
    for (int i = 0; i < 21; ++i)
        list = AlertMarker::Add(list, {"EURUSD", "above", 1.0 + i, 1.0 + i, 60'000LL * (i + 1)});
    EXPECT_EQ(list.size(), 21);
    EXPECT_EQ(list.first().Symbol, "GBPUSD");
    EXPECT_EQ(list[1].AlertPrice, 2.0);   // the oldest EURUSD marker went
    list = AlertMarker::Add(list, {"EURUSD", "above", 21.0, 21.5, 60'000LL * 21 + 30'000});
    EXPECT_EQ(list.size(), 21);
    EXPECT_EQ(list.last().TriggeredPrice, 21.5);
    EXPECT_EQ((AlertMarker{"EURUSD", "ABOVE", 1.085, 0, 0}).Label(5), u"ALERT \u2265 1.08500"_qs);
    EXPECT_EQ((AlertMarker{"EURUSD", "crosses", 1.085, 0, 0}).Label(5), "ALERT crosses 1.08500");
}
