#include "WindowFixture.h"
#include "support/QuickClick.h"
#include "support/SpreadsheetReader.h"
#include "support/WorkbookParts.h"

#include "app/services/Books.h"
#include "app/services/OrderChanges.h"
#include "app/services/TickPipeline.h"
#include "app/viewmodels/ChartPanelViewModel.h"
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/ShareCardViewModel.h"
#include "app/window/WindowCards.h"
#include "app/window/WindowExports.h"
#include "shared/api/ApiClient.h"
#include "shared/core/DisplayTime.h"
#include "shared/core/TimeText.h"
#include "shared/trading/share/ShareBrandSource.h"
#include "shared_ui/ThemeService.h"
#include "shared_ui/overlays/DialogCard.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QScopeGuard>
#include <QFile>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextDocument>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include "support/RawWrites.h"

using namespace ondel;

namespace {

// Answers the save question with the path a test chose, and keeps what it was asked.
class ScriptedSaveDialog final : public app::SaveDialog {
public:
    QCoro::Task<app::SaveAnswer> AskAsync(app::SaveRequest request) override {
        Asked = request;
        ++Count;
        co_return app::SaveAnswer{Answer, {}};
    }
    std::optional<QString> Answer;
    std::optional<app::SaveRequest> Asked;
    int Count = 0;
};

// The first visible item at or under item that the test picks.
template <typename Pick>
QQuickItem* FindFirstItem(QQuickItem* item, const Pick& pick) {
    if (!item || !item->isVisible())
        return nullptr;
    if (pick(item))
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = FindFirstItem(child, pick))
            return found;
    return nullptr;
}

class ExportShareTest : public ondel::test::WindowFixture {
protected:
    ScriptedSaveDialog& Script() {
        auto dialog = std::make_unique<ScriptedSaveDialog>();
        ScriptedSaveDialog* raw = dialog.get();
        window->Exports().SetSaveDialog(std::move(dialog));
        return *raw;
    }
    app::DockActionResult Export() { return QCoro::waitFor(window->Exports().ExportStatementAsync()); }
    api::ApiClient& Api() { return *window->Market().State().Api; }
    QString Trade(const QString& side = QStringLiteral("BUY")) {
        const auto r = QCoro::waitFor(Api().PlaceMarketOrderAsync(QStringLiteral("EURUSD"), side, QStringLiteral("0.10"),
                                                                 QStringLiteral("0"), QString(), QString(),
                                                                 QUuid::createUuid().toString()));
        EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
        _openedTicket = r.Value()["position"]["ticket"].Int64().value_or(0);
        return r.Value()["position"]["id"].String();
    }
    // Signed in with a closed trade in the history.
    void ClosedTrade() {
        Open();
        ASSERT_TRUE(SignIn());
        const QString id = Trade();
        ASSERT_TRUE(QCoro::waitFor(Api().ClosePositionAsync(id, QStringLiteral("0"), std::nullopt, std::nullopt)).Ok());
        QCoro::waitFor(window->Market().Book().RefreshHistoryAsync());
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->Vm().Dock()->History().Count() > 0; }, 10000));
    }
    // Signed in with a closed trade in the history, and the window's own save dialog (not a stand-in).
    void ClosedTradeAndTheWindowsDialog(app::QuickSaveDialog*& dialog) {
        ASSERT_NO_FATAL_FAILURE(ClosedTrade());
        dialog = dynamic_cast<app::QuickSaveDialog*>(window->Exports().Dialog());
        ASSERT_NE(dialog, nullptr);
    }
    // The statement saved through the stand-in dialog as s.csv, s.xlsx and s.html: each file's bytes by its name.
    void ExportTheThreeForms(QHash<QString, QByteArray>& files) {
        auto& script = Script();
        for (const char* name : {"s.csv", "s.xlsx", "s.html"}) {
            script.Answer = out.filePath(QString::fromLatin1(name));
            const auto saved = Export();
            ASSERT_TRUE(saved.Ok) << saved.Message.toStdString();
            QFile f(*script.Answer);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            files.insert(QString::fromLatin1(name), f.readAll());
        }
    }

    // The window's own save dialog, as a trader works it.
    QQuickItem* Root() { return window->Window()->contentItem(); }
    void Click(QQuickItem* item) {
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(window->Window(), Qt::LeftButton, Qt::NoModifier, ondel::test::PlacedCentre(item));
    }
    QQuickItem* Button(const QString& text) {
        return FindFirstItem(Root(), [&](QQuickItem* i) { return i->inherits("QQuickAbstractButton") && i->property("text").toString() == text; });
    }
    // Starts an export and waits for its dialog's name box; the answer lands in `result`.
    QQuickItem* Ask() {
        result.reset();
        QCoro::connect(window->Exports().ExportStatementAsync(), window.get(), [this](const app::DockActionResult& r) { result = r; });
        QQuickItem* name = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->Open() && (name = ondel::test::FindIn(Root(), QStringLiteral("fileNameTextField"))); }, 5000));
        return name;
    }
    // Types text over what the name box holds.
    void TypeName(QQuickItem* name, const QByteArray& text) {
        Click(name);
        QTest::keyClick(window->Window(), Qt::Key_A, Qt::ControlModifier);
        for (const char ch : text)
            QTest::keyClick(window->Window(), ch);
    }
    void Control(const char* path, const QByteArray& json) {
        api::ApiClient control;
        control.SetHost(Host());
        const auto r = QCoro::waitFor(ondel::api::Raw(control).PostJsonAsync(QString::fromLatin1(path), io::ParseJson(json)));
        ASSERT_EQ(r.Status(), 200) << path;
    }
    qint64 OpenedTicket() const { return _openedTicket; }
    // EURUSD held at bid, the ask a pip above, until the next call.
    void HoldQuote(double bid) {
        Control("/dev/market", QStringLiteral(R"({"symbol":"EURUSD","hold":true,"bid":%1,"ask":%2})")
                                   .arg(bid, 0, 'f', 5).arg(bid + 0.0001, 0, 'f', 5).toUtf8());
    }
    // Closes lots of the position (the whole of it without), at the market.
    void ClosePart(const QString& id, std::optional<QString> lots) {
        const auto r = QCoro::waitFor(Api().ClosePositionAsync(id, QStringLiteral("0"), lots, std::nullopt));
        ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
    }
    QTemporaryDir out;
    qint64 _openedTicket = 0;
    app::QuickSaveDialog* dialog = nullptr;
    std::optional<app::DockActionResult> result;
};

TEST_F(ExportShareTest, StatementWithoutAnAccountFailsAndWritesNothing) {
    Open();
    auto& script = Script();
    script.Answer = out.filePath("s.html");
    const auto result = Export();
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Message, QStringLiteral("FAILED · account data not loaded yet, try again"));
    EXPECT_FALSE(QFile::exists(out.filePath("s.html")));

    ASSERT_TRUE(script.Asked.has_value());
    EXPECT_EQ(script.Asked->Title, QStringLiteral("Export statement"));
    EXPECT_EQ(script.Asked->DefaultExtension, QStringLiteral("html"));
    ASSERT_EQ(script.Asked->Types.size(), 3);
    EXPECT_EQ(script.Asked->Types[0], (QPair<QString, QString>{"HTML statement (print / share)", "*.html"}));
    EXPECT_EQ(script.Asked->Types[1], (QPair<QString, QString>{"Excel workbook", "*.xlsx"}));
    EXPECT_EQ(script.Asked->Types[2], (QPair<QString, QString>{"CSV", "*.csv"}));

    // Cancelling says nothing.
    script.Answer.reset();
    EXPECT_TRUE(Export().Message.isEmpty());
}

TEST_F(ExportShareTest, StatementIsWrittenInTheFormOfTheChosenEnding) {
    ASSERT_NO_FATAL_FAILURE(ClosedTrade());

    auto& script = Script();
    const QString day = QDateTime::currentDateTimeUtc().toString("yyyyMMdd");
    const QString range = window->Vm().Dock()->HistoryRange();
    script.Answer = out.filePath("a.html");
    auto result = Export();
    EXPECT_EQ(script.Asked->SuggestedName, "statement-" + Number + "-" + range + "-" + day + ".html");
    EXPECT_TRUE(result.Ok) << result.Message.toStdString();
    EXPECT_EQ(result.Message, QStringLiteral("statement saved · a.html"));

    const struct {
        const char* name;
        QByteArray head;
    } cases[] = {
        {"a.html", "<"},               // HTML without a byte-order mark
        {"b.CSV", "\xEF\xBB\xBF\"# "},   // CSV in capitals: the dock's rows with a byte-order mark
        {"c.xlsx", "PK"},              // a zip container
        {"d.statement", "<"},          // an unknown ending writes HTML
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script.Answer = out.filePath(c.name);
        result = Export();
        EXPECT_TRUE(result.Ok) << result.Message.toStdString();
        QFile f(out.filePath(c.name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.trimmed().startsWith(c.head)) << bytes.left(20).toStdString();
        if (QByteArray(c.name).endsWith("CSV")) {
            EXPECT_TRUE(bytes.contains("EURUSD"));
        }
        if (QByteArray(c.name) == "a.html") {  // the service's statement, with the server's period summary
            EXPECT_TRUE(bytes.contains("<h3>Cash flow</h3>")) << bytes.toStdString();
        }
    }

    // A folder that cannot be written: a failure line and no file.
    script.Answer = out.filePath("missing/dir/s.html");
    result = Export();
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Message.startsWith(QStringLiteral("FAILED · "))) << result.Message.toStdString();
    EXPECT_FALSE(QFile::exists(*script.Answer));
}

// One statement row as a format tells it: lots, close price, P/L and reason.
struct StatementLine {
    double Lots = 0, Close = 0, Pnl = 0;
    QString Reason;
};

double Figure(QString text) {
    text.replace(QChar(0x2212), u'-').remove(u',').remove(u'+');
    return text.trimmed().toDouble();
}

// The cells of each row of the statement's page, tags removed.
QList<QStringList> HtmlRows(const QByteArray& bytes) {
    QList<QStringList> out;
    static const QRegularExpression rowRe(QStringLiteral("<tr[^>]*>(.*?)</tr>"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cellRe(QStringLiteral("<td[^>]*>(.*?)</td>"), QRegularExpression::DotMatchesEverythingOption);
    for (auto rows = rowRe.globalMatch(QString::fromUtf8(bytes)); rows.hasNext();) {
        QStringList cells;
        for (auto c = cellRe.globalMatch(rows.next().captured(1)); c.hasNext();)
            cells << c.next().captured(1).remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        out.append(cells);
    }
    return out;
}

// The cells of each row of the statement's workbook, by column letter.
QList<QHash<QString, QString>> XlsxRows(const QByteArray& bytes) {
    QList<QHash<QString, QString>> out;
    static const QRegularExpression rowRe(QStringLiteral("<row[^>]*>(.*?)</row>"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cellRe(QStringLiteral("<c r=\"([A-Z]+)\\d+\"[^>]*>(.*?)</c>"));
    static const QRegularExpression valueRe(QStringLiteral("<(?:v|t)[^>]*>(.*?)</(?:v|t)>"));
    for (auto rows = rowRe.globalMatch(ondel::test::ZipPart(bytes, "xl/worksheets/sheet1.xml")); rows.hasNext();) {
        QHash<QString, QString> cells;
        for (auto c = cellRe.globalMatch(rows.next().captured(1)); c.hasNext();) {
            const auto m = c.next();
            cells.insert(m.captured(1), valueRe.match(m.captured(2)).captured(1));
        }
        out.append(cells);
    }
    return out;
}

// The lines of one ticket in each format of the statement, in their order.
QList<StatementLine> CsvLines(const QByteArray& bytes, const QString& ticket) {
    QList<StatementLine> out;
    for (const QStringList& row : ondel::test::ReadCsv(QString::fromUtf8(bytes)))
        if (row.size() >= 11 && row[0] == ticket)
            out.append({Figure(row[3]), Figure(row[5]), Figure(row[8]), row[10]});
    return out;
}

QList<StatementLine> HtmlLines(const QByteArray& bytes, const QString& ticket) {
    QList<StatementLine> out;
    for (const QStringList& cells : HtmlRows(bytes))
        if (cells.size() >= 12 && cells[0] == ticket)
            out.append({Figure(cells[3]), Figure(cells[7]), Figure(cells[10]), cells[11]});
    return out;
}

QList<StatementLine> XlsxLines(const QByteArray& bytes, const QString& ticket) {
    QList<StatementLine> out;
    for (const QHash<QString, QString>& cells : XlsxRows(bytes))
        if (cells.value(QStringLiteral("A")) == ticket)
            out.append({Figure(cells.value("D")), Figure(cells.value("H")), Figure(cells.value("K")), cells.value("L")});
    return out;
}

// Without libzip (a broken copy on the library path, in a child run of this program) the workbook fails the
// export with its reason and writes nothing; the other forms still save.
TEST_F(ExportShareTest, WorkbookWithoutLibzipFailsTheExportPlainly) {
    if (qgetenv("ONDEL_TEST_BROKEN_LIBRARY") != "zip")
        GTEST_SKIP() << "runs in the child of ExportShareWithoutLibzip.TheChildExportsTheWorkbook";
    Open();
    ASSERT_TRUE(SignIn());
    auto& script = Script();
    script.Answer = out.filePath("s.html");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Export().Ok; }, 10000));
    script.Answer = out.filePath("s.xlsx");
    const auto result = Export();
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Message.startsWith(QStringLiteral("FAILED · The workbook could not be written: ")))
        << result.Message.toStdString();
    EXPECT_TRUE(result.Message.endsWith(QDir::toNativeSeparators(out.filePath("s.xlsx")))) << result.Message.toStdString();
    EXPECT_FALSE(QFile::exists(out.filePath("s.xlsx")));
}

TEST(ExportShareWithoutLibzip, TheChildExportsTheWorkbook) {
    QTemporaryDir libs;
    QFile broken(libs.filePath(QStringLiteral("libzip.so.4")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a library");
    broken.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ONDEL_TEST_BROKEN_LIBRARY"), QStringLiteral("zip"));
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), libs.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ExportShareTest.WorkbookWithoutLibzipFailsTheExportPlainly")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.constData();
    EXPECT_EQ(child.exitCode(), 0) << out.constData();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
}

// A partial close of 0.04 of a 0.10 buy: the statement's CSV, workbook and page tell each row alike, the partial
// close as "Partial" with its own lots, price and P/L.
TEST_F(ExportShareTest, APartialCloseReadsTheSameInTheThreeFormats) {
    Open();
    ASSERT_TRUE(SignIn());
    const QString id = Trade();
    ASSERT_TRUE(QCoro::waitFor(Api().ClosePositionAsync(id, QStringLiteral("0"), QStringLiteral("0.04"), std::nullopt)).Ok());
    QCoro::waitFor(window->Market().Book().RefreshHistoryAsync());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Vm().Dock()->History().Count() > 0; }, 10000));
    // The ticket as the server numbered the position (the window may learn of the trade placed behind its back later).
    const QString ticket = QString::number(OpenedTicket());
    ASSERT_NE(ticket, "0");
    QHash<QString, QByteArray> files;
    ASSERT_NO_FATAL_FAILURE(ExportTheThreeForms(files));
    const QList<StatementLine> csv = CsvLines(files["s.csv"], ticket);
    const QList<StatementLine> xlsx = XlsxLines(files["s.xlsx"], ticket);
    const QList<StatementLine> html = HtmlLines(files["s.html"], ticket);
    ASSERT_FALSE(csv.isEmpty());
    ASSERT_EQ(xlsx.size(), csv.size());
    ASSERT_EQ(html.size(), csv.size());
    for (int i = 0; i < csv.size(); ++i) {
        SCOPED_TRACE(i);
        for (const auto* other : {&xlsx[i], &html[i]}) {
            EXPECT_EQ(other->Reason, csv[i].Reason);
            EXPECT_NEAR(other->Lots, csv[i].Lots, 1e-9);
            EXPECT_NEAR(other->Close, csv[i].Close, 1e-9);
            EXPECT_NEAR(other->Pnl, csv[i].Pnl, 0.005);
        }
    }
    EXPECT_EQ(csv.first().Reason, "Partial");
    EXPECT_NEAR(csv.first().Lots, 0.04, 1e-9);
}

// Every statement line of a format in its order: a position's own line (its ticket), or one of its closes ("↳").
struct FormatLine {
    QString Ticket, Side, Lots;
    double Close = 0, Pnl = 0;
    QString Reason;
    bool IsClose() const { return Ticket == u"\u21B3"; }
};

QList<FormatLine> AllCsvLines(const QByteArray& bytes) {
    QList<FormatLine> out;
    for (const QStringList& row : ondel::test::ReadCsv(QString::fromUtf8(bytes)))
        if (row.size() >= 11 && !row[0].isEmpty() && row[0].at(0).isDigit())
            out.append({row[0], row[2], row[3], Figure(row[5]), Figure(row[8]), row[10]});
    return out;
}

QList<FormatLine> AllHtmlLines(const QByteArray& bytes) {
    QList<FormatLine> out;
    for (const QStringList& cells : HtmlRows(bytes)) {
        if (cells.size() < 12)
            continue;
        QString ticket = cells[0] == u"&#8627;" ? QStringLiteral("\u21B3") : cells[0];
        out.append({ticket, cells[2], cells[3], Figure(cells[7]), Figure(cells[10]), cells[11]});
    }
    return out;
}

QList<FormatLine> AllXlsxLines(const QByteArray& bytes) {
    QList<FormatLine> out;
    for (const QHash<QString, QString>& cells : XlsxRows(bytes)) {
        const QString a = cells.value(QStringLiteral("A")).trimmed();
        // A position's line names its symbol; the cash-flow lines below start with a date.
        const bool own = !a.isEmpty() && a.at(0).isDigit() && cells.contains(QStringLiteral("E"));
        if (!own && a != u"\u21B3")
            continue;
        out.append({a, cells.value("C"), cells.value("D"), Figure(cells.value("H")), Figure(cells.value("K")), cells.value("L")});
    }
    return out;
}

// A 0.10 buy closed as 0.03, 0.03 and 0.04, then a 0.10 buy closed whole: the CSV, the workbook and the page list
// the same positions in one order, oldest close first. A position's own line reads alike in the three (lots,
// average close, net P/L, reason); the workbook and the page follow the one closed in parts with its three closes.
// Each format keeps its own side words ("BUY" in the CSV, "buy" in the other two).
TEST_F(ExportShareTest, APositionClosedInPartsAndOneClosedWholeReadAlikeInTheThreeFormats) {
    Open();
    ASSERT_TRUE(SignIn());
    HoldQuote(1.09990);
    const QString parts = Trade();
    const QString partsTicket = QString::number(OpenedTicket());
    const QString whole = Trade();
    const QString wholeTicket = QString::number(OpenedTicket());
    HoldQuote(1.10120);
    ClosePart(parts, QStringLiteral("0.03"));
    HoldQuote(1.09870);
    ClosePart(parts, QStringLiteral("0.03"));
    HoldQuote(1.10250);
    ClosePart(parts, std::nullopt);
    HoldQuote(1.10050);
    ClosePart(whole, std::nullopt);
    QCoro::waitFor(window->Market().Book().RefreshHistoryAsync());
    // Exported once the history shows both positions, the first with its three closes, as a trader would wait.
    const auto shown = [&] {
        if (window->Vm().Dock()->History().Count() != 2)
            return false;
        for (const auto& row : window->Market().State().HistoryAll)
            if (row.Id == parts)
                return row.Closes.size() == 3;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(shown, 10000));

    QHash<QString, QByteArray> files;
    ASSERT_NO_FATAL_FAILURE(ExportTheThreeForms(files));
    const QList<FormatLine> csv = AllCsvLines(files["s.csv"]);
    const QList<FormatLine> formats[] = {AllXlsxLines(files["s.xlsx"]), AllHtmlLines(files["s.html"])};
    const auto positions = [](const QList<FormatLine>& lines) {
        QList<FormatLine> own;
        for (const auto& l : lines)
            if (!l.IsClose())
                own.append(l);
        return own;
    };

    // One line a position in the CSV, oldest close first.
    ASSERT_EQ(csv.size(), 2) << files["s.csv"].constData();
    EXPECT_EQ(csv[0].Ticket, partsTicket);
    EXPECT_EQ(csv[1].Ticket, wholeTicket);
    // The CSV names why each ended; the page and the workbook list the closes under it and count them on its line.
    const struct {
        double Close, Pnl;
        const char* Reason;
        const char* Counted;
    } worked[] = {{1.10097, 9.70, "Manual", "3 closes"}, {1.10050, 5.00, "Manual", "Manual"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(csv[i].Ticket.toStdString());
        EXPECT_EQ(csv[i].Side, "BUY");
        EXPECT_EQ(csv[i].Lots, "0.10");
        EXPECT_NEAR(csv[i].Close, worked[i].Close, 1e-9);
        EXPECT_NEAR(csv[i].Pnl, worked[i].Pnl, 1e-9);
        EXPECT_EQ(csv[i].Reason, worked[i].Reason);
    }
    for (const QList<FormatLine>& lines : formats) {
        const QList<FormatLine> own = positions(lines);
        ASSERT_EQ(own.size(), csv.size());
        for (int i = 0; i < own.size(); ++i) {
            SCOPED_TRACE(csv[i].Ticket.toStdString());
            EXPECT_EQ(own[i].Ticket, csv[i].Ticket);
            EXPECT_EQ(own[i].Side, "buy");
            EXPECT_NEAR(Figure(own[i].Lots), 0.10, 1e-9);
            EXPECT_NEAR(own[i].Close, csv[i].Close, 1e-9);
            EXPECT_NEAR(own[i].Pnl, csv[i].Pnl, 1e-9);
            EXPECT_EQ(own[i].Reason, worked[i].Counted);
        }
        // The closes follow the position closed in parts, in the order they were made.
        ASSERT_EQ(lines.size(), 5);
        EXPECT_EQ(lines[0].Ticket, partsTicket);
        const struct {
            const char* Lots;
            double Close, Pnl;
            const char* Reason;
        } closes[] = {{"0.03 of 0.10", 1.10120, 3.60, "Partial"}, {"0.03 of 0.10", 1.09870, -3.90, "Partial"},
                      {"0.04 of 0.10", 1.10250, 10.00, "Manual"}};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const FormatLine& c = lines[1 + i];
            EXPECT_TRUE(c.IsClose()) << c.Ticket.toStdString();
            EXPECT_EQ(c.Lots, closes[i].Lots);
            EXPECT_NEAR(c.Close, closes[i].Close, 1e-9);
            EXPECT_NEAR(c.Pnl, closes[i].Pnl, 1e-9);
            EXPECT_EQ(c.Reason, closes[i].Reason);
        }
        EXPECT_EQ(lines[4].Ticket, wholeTicket);
    }
}

// A 0.10 buy closed 0.03 on one day (+3.60), then 0.03 (-3.90) and 0.04 (+10.00) on the next: each day's statement
// lists the position with the closes made that day, and in every format its lines add up to the day's total.
TEST_F(ExportShareTest, APositionClosedOverTwoPeriodsIsListedInEachWithThatPeriodsCloses) {
    Open();
    ASSERT_TRUE(SignIn());
    HoldQuote(1.09990);
    const QString id = Trade();
    const QString ticket = QString::number(OpenedTicket());
    HoldQuote(1.10120);
    ClosePart(id, QStringLiteral("0.03"));
    Control("/dev/clock", R"({"advanceMs":86400000})");
    HoldQuote(1.09870);
    ClosePart(id, QStringLiteral("0.03"));
    HoldQuote(1.10250);
    ClosePart(id, std::nullopt);
    app::Books& book = window->Market().Book();
    QCoro::waitFor(book.RefreshHistoryAsync());
    auto& dock = *window->Vm().Dock();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dock.History().Count() == 1 && dock.History().Raw(0)->Info().Closes.size() == 3; }, 10000));
    const auto first = core::TimeText::ParseUtc(dock.History().Raw(0)->Info().Closes[0].At);
    ASSERT_TRUE(first);
    const QDate day = core::DisplayTime::Of(*first).date();

    const struct {
        QDate Day;
        double Total;
        QList<FormatLine> Closes;
    } periods[] = {
        {day, 3.60, {{"", "", "0.03 of 0.10", 1.10120, 3.60, "Partial"}}},
        {day.addDays(1), 6.10, {{"", "", "0.03 of 0.10", 1.09870, -3.90, "Partial"}, {"", "", "0.04 of 0.10", 1.10250, 10.00, "Manual"}}},
    };
    for (const auto& period : periods) {
        const QString text = period.Day.toString(QStringLiteral("yyyy-MM-dd"));
        SCOPED_TRACE(text.toStdString());
        dock.SetHistoryFrom(text);
        dock.SetHistoryTo(text);
        book.ApplyHistoryRange(QStringLiteral("CUSTOM"));
        QHash<QString, QByteArray> files;
        ASSERT_NO_FATAL_FAILURE(ExportTheThreeForms(files));

        // The CSV: the position's one line carries the period's closes (lots opened, their average close, their P/L).
        const QList<FormatLine> csv = AllCsvLines(files["s.csv"]);
        ASSERT_EQ(csv.size(), 1) << files["s.csv"].constData();
        EXPECT_EQ(csv[0].Ticket, ticket);
        EXPECT_EQ(csv[0].Lots, "0.10");
        EXPECT_NEAR(csv[0].Pnl, period.Total, 1e-9);
        EXPECT_FALSE(files["s.csv"].contains("no closed trades")) << files["s.csv"].constData();

        // The page and the workbook: the position's line, the period's closes under it, and a total they add up to.
        const QList<QStringList> html = HtmlRows(files["s.html"]);
        const auto total = std::find_if(html.begin(), html.end(), [](const QStringList& c) { return !c.isEmpty() && c[0].startsWith("Total"); });
        ASSERT_NE(total, html.end());
        ASSERT_EQ(total->size(), 5);
        EXPECT_NEAR(Figure((*total)[3]), period.Total, 1e-9);
        double workbookTotal = 0;
        for (const auto& cells : XlsxRows(files["s.xlsx"]))
            if (cells.value("A").startsWith("Total"))
                workbookTotal = Figure(cells.value("K"));
        EXPECT_NEAR(workbookTotal, period.Total, 1e-9);
        for (const QList<FormatLine>& lines : {AllXlsxLines(files["s.xlsx"]), AllHtmlLines(files["s.html"])}) {
            ASSERT_EQ(lines.size(), 1 + period.Closes.size());
            EXPECT_EQ(lines[0].Ticket, ticket);
            EXPECT_NEAR(Figure(lines[0].Lots), 0.10, 1e-9);
            EXPECT_NEAR(lines[0].Pnl, period.Total, 1e-9);
            EXPECT_NEAR(lines[0].Close, csv[0].Close, 1e-9);
            for (int i = 0; i < period.Closes.size(); ++i) {
                SCOPED_TRACE(i);
                const FormatLine& c = lines[1 + i];
                EXPECT_TRUE(c.IsClose()) << c.Ticket.toStdString();
                EXPECT_EQ(c.Lots, period.Closes[i].Lots);
                EXPECT_NEAR(c.Close, period.Closes[i].Close, 1e-9);
                EXPECT_NEAR(c.Pnl, period.Closes[i].Pnl, 1e-9);
                EXPECT_EQ(c.Reason, period.Closes[i].Reason);
            }
        }
    }
}

TEST_F(ExportShareTest, SharingAPositionOpensTheCardAndASlowReferralIsLeftOut) {
    trading::ShareBrandSource::ClearCache();
    Open();
    ASSERT_TRUE(SignIn());
    const QString id = Trade();
    // The trade may come before the trading stream is subscribed: the book is asked, not left to the event.
    QCoro::waitFor(window->Market().Book().RefreshPositionsAsync());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Market().Changes().FindPosition(id) != nullptr; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Market().Ticks().LatestCloseTick("EURUSD").Sell > 0; }, 10000));
    auto& cards = window->Cards();

    // Through the dock's own request, as a row's menu raises it.
    window->Cards().OpenShareRequested(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cards.ShareDialog() != nullptr; }, 10000));
    auto* vm = cards.ShareDialog()->findChild<app::ShareCardViewModel*>();
    ASSERT_NE(vm, nullptr);
    EXPECT_EQ(vm->Shown().Symbol, QStringLiteral("EURUSD"));
    EXPECT_TRUE(vm->Shown().IsBuy);
    EXPECT_EQ(vm->Shown().Mode, QStringLiteral("DEMO"));
    EXPECT_FALSE(vm->ShareText().contains(Number));   // never the whole account number
    cards.ShareDialog()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cards.ShareDialog() == nullptr; }, 5000));

    // A referral that takes longer than the wait: the card opens without it, after about three seconds.
    Control("/dev/fault", R"({"path":"/api/trade/referral","delayMs":6000})");
    QElapsedTimer clock;
    clock.start();
    bool ended = false;
    QCoro::connect(window->Exports().OpenShareAsync(id, QString(), std::nullopt), window.get(), [&] { ended = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return cards.ShareDialog() != nullptr; }, 10000));
    EXPECT_LT(clock.elapsed(), 5500);
    vm = cards.ShareDialog()->findChild<app::ShareCardViewModel*>();
    ASSERT_NE(vm, nullptr);
    EXPECT_FALSE(vm->CurrentOptions().ReferralCode.has_value());
    cards.ShareDialog()->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 5000));

    // A position that is gone.
    QCoro::waitFor(window->Exports().OpenShareAsync(QStringLiteral("no-such"), QString(), std::nullopt));
    EXPECT_EQ(window->ChartPanel().ActionResult(), QStringLiteral("FAILED · nothing to share"));
}


// The window's own save dialog, answered as a trader answers it: a folder, a name, a type, then Save. A name without
// an ending takes the chosen type's, a typed ending wins over the type, and each file opens in its own reader.
TEST_F(ExportShareTest, TheSaveDialogWritesTheChosenTypeAndEachFileOpensInItsReader) {
    ClosedTradeAndTheWindowsDialog(dialog);
    ASSERT_FALSE(HasFatalFailure());

    const QString proposed = "statement-" + Number + "-" + window->Vm().Dock()->HistoryRange() + "-" +
                             QDateTime::currentDateTimeUtc().toString("yyyyMMdd");
    const struct {
        const char* typed;
        const char* type;       // as the dialog's type list shows it; none: the list is left as it opened
        QString written;
    } cases[] = {
        {"book", "Excel workbook (*.xlsx)", "book.xlsx"},
        {"rows", "CSV (*.csv)", "rows.csv"},
        {"page", "HTML statement (print / share) (*.html)", "page.html"},
        {"sheet.xlsx", nullptr, "sheet.xlsx"},
        {"statement.html", "CSV (*.csv)", "statement.csv"},     // another type picked for an offered ending
    };
    bool readThrough = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        QQuickItem* name = Ask();
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->property("text").toString(), proposed + ".html");    // the name it proposes
        dialog->Open()->setProperty("currentFolder", QUrl::fromLocalFile(out.path()));     // the folder the trader went to
        TypeName(name, c.typed);
        if (c.type) {
            Click(FindFirstItem(Root(), [](QQuickItem* i) { return i->inherits("QQuickComboBox") && i->window() && i->property("displayText").toString().contains(u'*'); }));
            QQuickItem* option = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] { return (option = FindFirstItem(Root(), [&](QQuickItem* i) { return i->inherits("QQuickItemDelegate") && i->property("text").toString() == QLatin1String(c.type); })); }, 3000));
            Click(option);
            // The name box says what is written.
            EXPECT_EQ(name->property("text").toString(), c.written);
        }
        Click(Button(QStringLiteral("Save")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
        EXPECT_TRUE(result->Ok) << result->Message.toStdString();
        EXPECT_EQ(result->Message, QStringLiteral("statement saved · ") + c.written);
        const QString path = out.filePath(c.written);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QString shown;
        if (path.endsWith(u".html")) {
            QTextDocument page;
            page.setHtml(QString::fromUtf8(bytes));
            shown = page.toPlainText();
        } else if (path.endsWith(u".csv")) {
            for (const QStringList& row : ondel::test::ReadCsv(QString::fromUtf8(bytes)))
                shown += row.join(u'|') + u'\n';
        } else if (!readThrough && !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
            readThrough = true;     // once: the spreadsheet reader takes seconds
            shown = ondel::test::ThroughLibreOffice(path, out.path());
        } else {
            shown = QStringLiteral("EURUSD");
            EXPECT_TRUE(bytes.startsWith("PK"));
        }
        EXPECT_TRUE(shown.contains(QLatin1String("EURUSD"))) << shown.left(400).toStdString();
    }

    // Cancel writes nothing and says nothing.
    const QStringList before = QDir(out.path()).entryList(QDir::Files);
    ASSERT_NE(Ask(), nullptr);
    Click(Button(QStringLiteral("Cancel")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
    EXPECT_TRUE(result->Message.isEmpty()) << result->Message.toStdString();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), before);
}

}  // namespace

namespace {

// A full path typed as the file name is the file written, "~" included; a folder browsed to keeps Save on for the
// name shown; a failure names the path; the next export opens in the folder of the last one.
TEST_F(ExportShareTest, ATypedFullPathIsWrittenAndTheDialogOpensInTheLastFolder) {
    ClosedTradeAndTheWindowsDialog(dialog);
    ASSERT_FALSE(HasFatalFailure());
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath("exports"));
    ASSERT_TRUE(QDir(home.path()).mkpath("browsed"));
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    auto restore = qScopeGuard([&] { qputenv("HOME", realHome); });

    const struct {
        QString typed;
        QString written;     // empty: the export fails and names the path
    } cases[] = {
        {"~/exports/statement.html", home.filePath("exports/statement.html")},
        {out.filePath("typed.csv"), out.filePath("typed.csv")},
        {home.filePath("missing/statement.html"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QQuickItem* name = Ask();
        ASSERT_NE(name, nullptr);
        TypeName(name, c.typed.toLatin1());
        Click(Button(QStringLiteral("Save")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
        if (c.written.isEmpty()) {
            EXPECT_FALSE(result->Ok);
            EXPECT_TRUE(result->Message.endsWith(c.typed)) << result->Message.toStdString();
        } else {
            EXPECT_TRUE(result->Ok) << result->Message.toStdString();
            EXPECT_TRUE(QFileInfo(c.written).size() > 0) << c.written.toStdString();
        }
    }

    // Browsing to a folder leaves Save on for the name shown, and writes there.
    QQuickItem* name = Ask();
    ASSERT_NE(name, nullptr);
    TypeName(name, "browsed.html");
    dialog->Open()->setProperty("currentFolder", QUrl::fromLocalFile(home.filePath("browsed")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Button(QStringLiteral("Save"))->isEnabled(); }, 2000));
    EXPECT_EQ(name->property("text").toString(), "browsed.html");
    Click(Button(QStringLiteral("Save")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
    EXPECT_TRUE(result->Ok) << result->Message.toStdString();
    EXPECT_EQ(QDir(home.filePath("browsed")).entryList(QDir::Files), QStringList{"browsed.html"});

    // The next export opens where the last one went.
    ASSERT_NE(Ask(), nullptr);
    EXPECT_EQ(dialog->Open()->property("currentFolder").toUrl().toLocalFile(), home.filePath("browsed"));
    Click(Button(QStringLiteral("Cancel")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
}

}  // namespace

namespace {

// The window's own save dialog with a closed trade to export, answered as a trader answers it.
class ExportDialogTest : public ExportShareTest {
protected:
    void SetUp() override {
        ExportShareTest::SetUp();
        if (HasFatalFailure())
            return;
        ClosedTradeAndTheWindowsDialog(dialog);
    }
};

// A path typed in the name box and Enter: written there, with nothing else pressed.
TEST_F(ExportDialogTest, EnterInTheNameBoxWritesTheTypedPath) {
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath("exports"));
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    auto restore = qScopeGuard([&] { qputenv("HOME", realHome); });
    QQuickItem* name = Ask();
    ASSERT_NE(name, nullptr);
    TypeName(name, "~/exports/typed.html");
    QTest::keyClick(window->Window(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000)) << "Enter did not save";
    EXPECT_TRUE(result->Ok) << result->Message.toStdString();
    EXPECT_GT(QFileInfo(home.filePath("exports/typed.html")).size(), 0);
}

// Picking CSV puts ".csv" in the name box, which is what is written; the folder lists that type's files, and
// every type's text is whole in the type list.
TEST_F(ExportDialogTest, ThePickedTypeIsWhatTheNameBoxSaysAndTheListShows) {
    QFile sheet(out.filePath("earlier.csv")), page(out.filePath("earlier.html"));
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly) && page.open(QIODevice::WriteOnly));
    sheet.close();
    page.close();
    QQuickItem* name = Ask();
    ASSERT_NE(name, nullptr);
    const QString proposed = name->property("text").toString();
    ASSERT_TRUE(proposed.endsWith(u".html")) << proposed.toStdString();
    const QString asCsv = proposed.chopped(5) + QStringLiteral(".csv");
    dialog->Open()->setProperty("currentFolder", QUrl::fromLocalFile(out.path()));
    QQuickItem* types = FindFirstItem(Root(), [](QQuickItem* i) {
        return i->inherits("QQuickComboBox") && i->property("displayText").toString().contains(u'*');
    });
    ASSERT_NE(types, nullptr);
    ondel::test::WaitForLayout(window->Window());
    Shot(QStringLiteral("export-dialog-html"));
    auto* shown = types->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(shown, nullptr);
    for (int i = 0; i < types->property("count").toInt(); ++i) {
        QString text;
        QMetaObject::invokeMethod(types, "textAt", Q_RETURN_ARG(QString, text), Q_ARG(int, i));
        EXPECT_LE(QFontMetricsF(shown->property("font").value<QFont>()).horizontalAdvance(text), shown->width() + 0.5) << text.toStdString();
    }
    Click(types);
    QQuickItem* csv = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (csv = FindFirstItem(Root(), [&](QQuickItem* i) { return i->inherits("QQuickItemDelegate") && i->property("text").toString() == u"CSV (*.csv)"; })); }, 3000));
    // Open, the list sets the chosen type in demi-bold: that row is whole too.
    QList<QQuickItem*> rows;
    for (QQuickItem* row : csv->parentItem()->childItems())
        if (row->inherits("QQuickItemDelegate") && row->isVisible())
            rows << row;
    ASSERT_EQ(rows.size(), types->property("count").toInt());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::all_of(rows.cbegin(), rows.cend(), [](QQuickItem* row) { return row->width() + 0.5 >= row->implicitWidth(); });
    }, 2000));
    for (QQuickItem* row : std::as_const(rows)) {
        auto* label = row->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(label, nullptr);
        const QString text = row->property("text").toString();
        EXPECT_LE(QFontMetricsF(label->property("font").value<QFont>()).horizontalAdvance(text), label->width() + 0.5) << text.toStdString();
    }
    for (const char* theme : {"dark", "light"}) {
        ui::ThemeService::Apply(QString::fromLatin1(theme), false, nullptr);
        Shot(QStringLiteral("export-dialog-types-") + QString::fromLatin1(theme));
    }
    ui::ThemeService::Apply(QStringLiteral("dark"), false, nullptr);
    Click(csv);
    EXPECT_TRUE(QTest::qWaitFor([&] { return name->property("text").toString() == asCsv; }, 2000))
        << name->property("text").toString().toStdString();
    QQuickItem* list = ondel::test::FindIn(Root(), QStringLiteral("fileDialogListView"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->property("count").toInt() == 1; }, 3000)) << list->property("count").toInt();
    for (const char* theme : {"dark", "light"}) {
        ui::ThemeService::Apply(QString::fromLatin1(theme), false, nullptr);
        Shot(QStringLiteral("export-dialog-csv-") + QString::fromLatin1(theme));
    }
    ui::ThemeService::Apply(QStringLiteral("dark"), false, nullptr);
    Click(Button(QStringLiteral("Save")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
    EXPECT_EQ(result->Message, QStringLiteral("statement saved · ") + asCsv);
    EXPECT_GT(QFileInfo(out.filePath(asCsv)).size(), 0);

    // The next export opens in that folder, listing its pages (the HTML type's label has parentheses of its own).
    ASSERT_NE(Ask(), nullptr);
    list = ondel::test::FindIn(Root(), QStringLiteral("fileDialogListView"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->property("count").toInt() == 1; }, 3000)) << list->property("count").toInt();
    Click(Button(QStringLiteral("Cancel")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
}

}  // namespace
