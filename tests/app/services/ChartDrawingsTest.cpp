#include "RecordingChartControl.h"
#include "TradeFixture.h"

#include "app/services/ChartFeed.h"
#include "app/viewmodels/ChartGridCellViewModel.h"
#include "shared/charting/ChartAccountScope.h"
#include "shared/charting/DrawingSet.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using ondel::app::ChartFeed;
using ondel::app::ChartGridCellViewModel;
using ondel::charting::ChartAccountScope;
using ondel::charting::DrawingSet;
using ondel::io::JsonElement;
using ondel::test::RecordingChartControl;

JsonElement Line(const QString& id, double price) {
    return ondel::io::ParseJson(QStringLiteral(R"({"Id":"%1","Kind":"HorizontalLine","T1":0,"Y1":%2,"T2":0,"Y2":%2,)"
                                               R"("Note":"kept"})")
                                    .arg(id)
                                    .arg(price, 0, 'f', 5)
                                    .toUtf8());
}

class ChartDrawingsTest : public ondel::test::TradeFixture {
protected:
    ChartDrawingsTest() { chartScope = &scope; }

    void SetUp() override {
        TradeFixture::SetUp();
        if (HasFatalFailure())
            return;
        State().LiveAccount = account.Number;
        const auto symbols = Drive(State().Api->FetchAllSymbolsAsync());
        ASSERT_TRUE(symbols.Ok()) << symbols.Error().toStdString();
        for (const auto& info : symbols.Value()) {
            State().Symbols.insert(info.Name.toUpper(), info);
            State().SymbolOrder.append(info.Name);
        }
        Charts().AttachChart(&main);
        service->UseChartAccount(Host(), account.Number);
    }

    ChartFeed& Charts() { return service->Charts(); }
    void Select(const QString& symbol) { Drive(Charts().SelectChartAsync(symbol, QStringLiteral("H1"))); }
    // Lets the pulls started without waiting come back.
    void Settle() { Until([] { return false; }, 300); }

    int Requests(const QString& line) {
        const auto r = Drive(control->GetJsonAsync(QStringLiteral("/dev/requests")));
        int n = 0;
        for (const auto& item : r.Value()["requests"].Items())
            n += item.String() == line;
        return n;
    }
    // Another device of the same account writes the server's copy.
    void ServerHas(const QString& symbol, const QList<JsonElement>& drawings) {
        const auto put = Drive(State().Api->DrawingsRemote()->PutAsync(symbol, 0, drawings, {}));
        ASSERT_EQ(put.Status, 200);
    }
    QList<JsonElement> ServerCopy(const QString& symbol) {
        const auto got = Drive(State().Api->DrawingsRemote()->GetAsync(symbol, {}));
        EXPECT_EQ(got.Status, 200);
        return got.Drawings.value_or(QList<JsonElement>());
    }
    QByteArray File() {
        QFile f(Charts().Drawings().Path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The trader draws on the main chart.
    void Draw(const JsonElement& drawing) {
        main.model.Drawings->append(drawing);
        emit main.DrawingsChanged();
    }

    QTemporaryDir dir;
    ChartAccountScope scope{dir.path()};
    RecordingChartControl main;
};

TEST_F(ChartDrawingsTest, EachSymbolIsPulledOncePerAccount) {
    const QString get = QStringLiteral("GET /api/trade/drawings");
    Settle();
    const int before = Requests(get);
    Select(QStringLiteral("EURUSD"));
    Settle();
    const int first = Requests(get);
    EXPECT_EQ(first, before + 2);   // the tool defaults, then the symbol
    Select(QStringLiteral("GBPUSD"));
    Select(QStringLiteral("eurusd"));
    Settle();
    EXPECT_EQ(Requests(get), first + 2);   // only GBPUSD's pair
    EXPECT_TRUE(Charts().DrawingsPulled(QStringLiteral("EURUSD")));

    service->UseChartAccount(Host(), QStringLiteral("200300"));
    EXPECT_FALSE(Charts().DrawingsPulled(QStringLiteral("GBPUSD")));
    Settle();   // the switch binds the main chart again, which pulls its symbol for the new account
    EXPECT_EQ(Requests(get), first + 4);
    Select(QStringLiteral("EURUSD"));
    Select(QStringLiteral("GBPUSD"));
    Settle();
    EXPECT_EQ(Requests(get), first + 6);
}

TEST_F(ChartDrawingsTest, TheHeaderCountsTheMainChartsDrawingsAndFollowsTheServersCopy) {
    ServerHas(QStringLiteral("EURUSD"), {Line("a", 1.1), Line("b", 1.2), Line("c", 1.3)});
    Select(QStringLiteral("GBPUSD"));
    Settle();
    EXPECT_EQ(chart.drawingsCount, "");
    EXPECT_EQ(main.drawingReplacements, 0);

    Select(QStringLiteral("EURUSD"));
    ASSERT_TRUE(Until([&] { return main.drawingReplacements == 1; }));
    EXPECT_EQ(chart.drawingsCount, "(3)");
    ASSERT_EQ(main.model.Drawings->size(), 3);
    EXPECT_EQ(main.model.Drawings.get(), Charts().Drawings().Set()->For("eurusd").get());   // the document's own list
    EXPECT_EQ(main.model.Drawings->at(0)["Note"].String(), "kept");
    EXPECT_TRUE(File().contains("\"Note\":\"kept\""));   // the installed copy is saved at once

    // Another account's document has none of them.
    service->UseChartAccount(Host(), QStringLiteral("200300"));
    EXPECT_TRUE(main.model.Drawings->isEmpty());
    EXPECT_EQ(chart.drawingsCount, "");
}

TEST_F(ChartDrawingsTest, AServerCopyOfTheToolDefaultsOnlyUpdatesTheDefaults) {
    Select(QStringLiteral("EURUSD"));
    Settle();
    const int replacements = main.drawingReplacements;
    const QString countBefore = chart.drawingsCount;
    // The defaults travel as one drawing per kind.
    ServerHas(DrawingSet::DefaultsKey,
              {ondel::io::ParseJson(QByteArrayLiteral(R"({"Id":"$defaults:TrendLine","Kind":"TrendLine","T1":0,"Y1":0,)"
                                                      R"("T2":0,"Y2":0,"Color":4294901760,"Width":3,"Style":"Dashed"})"))});
    Drive(Charts().Drawings().PullAsync(QStringLiteral("EURUSD")));
    Settle();
    ASSERT_TRUE(main.defaults);
    EXPECT_EQ(main.defaults.get(), Charts().Drawings().Set()->Defaults().get());
    const auto trend = main.defaults->Find(int(ondel::charting::DrawingKind::TrendLine));
    ASSERT_TRUE(trend);
    EXPECT_EQ(trend->Color, 4294901760u);
    EXPECT_EQ(trend->Width, 3);
    EXPECT_EQ(trend->Style, ondel::charting::DrawingLineStyle::Dashed);
    EXPECT_EQ(main.drawingReplacements, replacements);
    EXPECT_EQ(chart.drawingsCount, countBefore);
}

TEST_F(ChartDrawingsTest, AReplacementForAGridSymbolOnlyRefreshesTheGrid) {
    RecordingChartControl cellChart;
    ChartGridCellViewModel cell;
    Charts().AttachGridCells({{&cellChart, &cell}});
    Charts().SetGridMode(true);
    Drive(Charts().SelectCellAsync(0, QStringLiteral("GBPUSD"), QStringLiteral("M15")));
    Charts().SetGridMode(false);
    Select(QStringLiteral("EURUSD"));
    Draw(Line("mine", 1.08));
    ASSERT_EQ(chart.drawingsCount, "(1)");
    const int mainReplacements = main.drawingReplacements;
    const int dirty = cellChart.dirty;

    ServerHas(QStringLiteral("GBPUSD"), {Line("g1", 1.25), Line("g2", 1.26)});
    Drive(Charts().Drawings().PullAsync(QStringLiteral("GBPUSD")));
    ASSERT_TRUE(Until([&] { return cellChart.model.Drawings->size() == 2; }));
    EXPECT_GT(cellChart.dirty, dirty);
    EXPECT_EQ(main.drawingReplacements, mainReplacements);
    EXPECT_EQ(chart.drawingsCount, "(1)");
    EXPECT_EQ(cellChart.drawingBinds, 0);   // grid charts get the list directly, without a pull of their own
}

TEST_F(ChartDrawingsTest, AnEditIsSavedAndUploadedOnceAfterTheDebounce) {
    Select(QStringLiteral("EURUSD"));
    Settle();
    const QString put = QStringLiteral("PUT /api/trade/drawings");
    const int puts = Requests(put);

    Draw(Line("one", 1.1));
    EXPECT_TRUE(File().contains("\"Id\":\"one\""));
    EXPECT_EQ(QFileInfo(Charts().Drawings().Path()).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(chart.drawingsCount, "(1)");
    ui.Advance(1000);
    Draw(Line("two", 1.2));
    ui.Advance(1000);   // the first edit's push would have gone at 1.5 s
    Settle();
    EXPECT_EQ(Requests(put), puts);
    ui.Advance(600);
    ASSERT_TRUE(Until([&] { return !Charts().Drawings().Sync()->IsDirty(QStringLiteral("EURUSD")); }));
    EXPECT_EQ(Requests(put), puts + 1);
    const auto server = ServerCopy(QStringLiteral("EURUSD"));
    ASSERT_EQ(server.size(), 2);
    EXPECT_EQ(server[1]["Id"].String(), "two");
    EXPECT_EQ(server[1]["Note"].String(), "kept");
    // The server's time is adopted and saved.
    const qint64 stamp = Charts().Drawings().Set()->SyncTime(QStringLiteral("EURUSD"));
    EXPECT_TRUE(File().contains(QByteArray::number(stamp)));
}

TEST_F(ChartDrawingsTest, AConflictInstallsTheNewerServerCopyInPlace) {
    Select(QStringLiteral("EURUSD"));
    Settle();
    const auto list = main.model.Drawings;
    // Another device saves after our pull; our edit is older than its copy.
    ServerHas(QStringLiteral("EURUSD"), {Line("theirs", 1.3), Line("theirs2", 1.4)});
    Draw(Line("mine", 1.1));
    const int replacements = main.drawingReplacements;

    ui.Advance(1500);
    ASSERT_TRUE(Until([&] { return main.drawingReplacements == replacements + 1; }));
    EXPECT_EQ(Charts().Drawings().Sync()->Conflicts, 1);
    EXPECT_EQ(main.model.Drawings, list);   // the same list object, its content replaced
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(list->at(0)["Id"].String(), "theirs");
    EXPECT_EQ(chart.drawingsCount, "(2)");
    EXPECT_FALSE(Charts().Drawings().Sync()->IsDirty(QStringLiteral("EURUSD")));
    EXPECT_TRUE(File().contains("\"Id\":\"theirs2\""));
    EXPECT_FALSE(File().contains("\"Id\":\"mine\""));
}

}  // namespace
