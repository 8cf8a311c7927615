/*
 * Each request is written to Calls as one text line and then answered from a coroutine, so a test
 * can check both what was asked and what the dock shows afterwards. ClosePosition and SetLeg
 * change the rows of the dock they were given, while the other requests leave those rows alone. A
 * held SetLeg waits on a Latch queued in _held until Release opens it. SetLegAtPrice runs through
 * SetLeg, so one drop on the chart leaves two lines in Calls.
 */
#pragma once

#include "app/viewmodels/DockActions.h"
#include "app/viewmodels/DockViewModel.h"

#include <QCoroSignal>
#include <QObject>
#include <QStringList>
#include <QTest>

#include <deque>
#include <memory>

namespace ondel::app::test {

// One held request: it goes on when opened.
class Latch : public QObject {
    Q_OBJECT
signals:
    // Carries no data; the waiting SetLeg resumes on it and reads everything else from its own
    // parameters.
    void Opened();
};

// The terminal service as the dock sees it, answering like the server: a close removes the position,
// a level is applied to the position when it reads as a price and refused otherwise, a comment is
// stored. With Hold set, level changes wait until Release lets the oldest one finish.
class FakeDockService : public DockActions {
public:
    // Only a reference is kept, so the dock must outlive the service.
    explicit FakeDockService(DockViewModel& dock) : _dock(dock) {}

    // A line is added before any wait or failure, so held and throwing requests are already
    // counted. Empty arguments keep their separators: a row action with no extra ends in a blank,
    // as in "row p1 REVERSE ".
    QStringList Calls;
    // Read once when SetLeg starts: clearing it does not free requests already waiting.
    bool Hold = false;
    // Read after the wait, so it can still be set while a request is held.
    bool Throw = false;

    // Lets the oldest held request finish; false when none waits.
    bool Release() {
        if (_held.empty())
            return false;
        // The copied pointer keeps the latch alive through the emit, after the queue has dropped
        // its own.
        auto latch = _held.front();
        _held.pop_front();
        emit latch->Opened();
        QTest::qWait(5);  // the waiting request goes on from the event loop
        return true;
    }
    int HeldCount() const { return static_cast<int>(_held.size()); }

    QCoro::Task<DockActionResult> ClosePosition(QString id) override {
        Calls << "close " + id;
        for (int i = 0; i < _dock.Positions().Count(); ++i)
            if (_dock.Positions().Raw(i)->Id() == id) {
                // Removing a row shifts the indexes behind it, which is harmless because the loop
                // ends here. The groups are synced after the removal so that they are built from
                // the shortened list.
                _dock.Positions().RemoveAt(i);
                _dock.SyncGroups();
                co_return DockActionResult{true, "Closed " + id};
            }
        co_return DockActionResult{false, "Close " + id + " failed: position not found"};
    }
    QCoro::Task<DockActionResult> CloseBy(QString id, QString other) override {
        Calls << "closeby " + id + " " + other;
        co_return DockActionResult{true, {}};
    }
    QCoro::Task<DockActionResult> CloseFilter(QString filter, QString direction, QString symbol) override {
        Calls << "closefilter " + filter + " " + direction + " " + symbol;
        co_return DockActionResult{true, {}};
    }
    QCoro::Task<DockActionResult> RowAction(QString id, QString action, QString extra) override {
        Calls << "row " + id + " " + action + " " + extra;
        co_return DockActionResult{true, {}};
    }
    QCoro::Task<DockActionResult> GroupAction(QString symbol, QString action, QString extra) override {
        Calls << "group " + symbol + " " + action + " " + extra;
        co_return DockActionResult{true, {}};
    }
    // The strings are taken by value, so they survive while the coroutine is suspended. The unit
    // is only recorded; the text is read as a plain number whatever the unit.
    QCoro::Task<DockActionResult> SetLeg(QString id, bool isSl, trading::SlTpUnit unit, QString text) override {
        Calls << QStringLiteral("leg %1 %2 %3 %4").arg(id, isSl ? "sl" : "tp").arg(static_cast<int>(unit)).arg(text);
        if (Hold) {
            auto latch = std::make_shared<Latch>();
            _held.push_back(latch);
            co_await qCoro(latch.get(), &Latch::Opened);
        }
        if (Throw)
            throw std::runtime_error("connection dropped");
        bool ok = false;
        // An empty text does not parse either, so it is told apart first: empty clears the level,
        // "abc" is refused.
        const double price = text.toDouble(&ok);
        if (!text.isEmpty() && !ok)
            co_return DockActionResult{false, "Modify " + id + " failed: invalid level"};
        for (int i = 0; i < _dock.Positions().Count(); ++i) {
            PositionRowViewModel* row = _dock.Positions().Raw(i);
            if (row->Id() != id)
                continue;
            // The whole record is copied and one leg changed, so the update leaves the other leg
            // as it was.
            api::PositionInfo info = row->Info();
            (isSl ? info.SlPrice : info.TpPrice) = text.isEmpty() ? std::nullopt : std::optional(price);
            row->Update(info);
        }
        co_return DockActionResult{true, "Modified " + id};
    }
    // A drop on the chart: the same change as a typed price, held and refused alike.
    QCoro::Task<DockActionResult> SetLegAtPrice(QString id, bool isSl, double price, QString title) override {
        // QString::number keeps six significant digits by default, so 2401.456 is recorded and
        // passed on as "2401.46".
        Calls << QStringLiteral("chart %1 %2").arg(title, QString::number(price));
        auto task = SetLeg(id, isSl, trading::SlTpUnit::Price, QString::number(price));
        co_return co_await std::move(task);
    }
    // Unlike SetLeg, an empty text is refused here, because it does not parse as a number.
    QCoro::Task<DockActionResult> SetGroupLeg(QString symbol, bool isSl, QString text) override {
        Calls << QStringLiteral("groupleg %1 %2 %3").arg(symbol, isSl ? "sl" : "tp", text);
        bool ok = false;
        text.toDouble(&ok);
        co_return ok ? DockActionResult{true, {}} : DockActionResult{false, "Not a price: " + text};
    }
    QCoro::Task<DockActionResult> SetComment(QString id, QString comment) override {
        Calls << "comment " + id + " " + comment;
        LastComment = comment;
        co_return DockActionResult{true, {}};
    }
    QCoro::Task<DockActionResult> CancelOrder(QString id) override {
        Calls << "cancel " + id;
        co_return DockActionResult{true, {}};
    }
    QCoro::Task<DockActionResult> AnswerRequote(QString id, bool accept) override {
        Calls << QStringLiteral("requote %1 %2").arg(id, accept ? "accept" : "reject");
        co_return DockActionResult{true, {}};
    }
    QCoro::Task<DockActionResult> LoadHistory(QString range, QString from, QString to) override {
        Calls << "history " + range + " " + from + " " + to;
        co_return DockActionResult{true, {}};
    }
    QCoro::Task<DockActionResult> ExportStatement() override {
        Calls << "statement";
        co_return DockActionResult{true, {}};
    }

    QString LastComment;

private:
    DockViewModel& _dock;
    // Oldest request at the front; filled only while Hold is set.
    std::deque<std::shared_ptr<Latch>> _held;
};

}  // namespace ondel::app::test
