#pragma once

#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/ManageAccount.h"
#include "shared/backoffice/records/ManageGroup.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace ondel::backoffice {

// A change applied to selected accounts one call at a time (the server has no bulk route): the plan, the run
// and its result wording.
class BulkRun {
public:
    struct Outcome {
        QString Label;
        bool Ok = false;
        QString Error;

        bool operator==(const Outcome&) const = default;
    };
    // (to apply, to skip), both in selection order.
    using Plan = std::pair<QList<ManageAccount>, QList<ManageAccount>>;

    static Plan StatusPlan(const QList<ManageAccount>& accounts, const QString& target);
    static Plan StatusPlan(const QList<ManageAccount>& accounts, bool suspend);

    // Calls `call` for each row strictly one after another and gives one outcome per row, in row order. The run
    // owns its rows, its call and its labels (all taken before the first call), so nothing the caller frees
    // meanwhile cuts it short. A call that throws is that row's failure; the run goes on. `call(row)` gives a
    // task of (ok, error text).
    template <typename Rows, typename Call, typename Label>
    static QCoro::Task<QList<Outcome>> RunAsync(Rows rows, Call call, Label label) {
        QStringList labels;
        labels.reserve(qsizetype(rows.size()));
        for (const auto& row : std::as_const(rows))
            labels.append(label(row));
        QList<Outcome> outcomes;
        outcomes.reserve(labels.size());
        qsizetype i = 0;
        for (const auto& row : std::as_const(rows)) {
            Outcome o{labels.value(i++), false, {}};
            try {
                const std::pair<bool, QString> answer = co_await call(row);
                o.Ok = answer.first;
                o.Error = answer.first ? QString() : answer.second;
            } catch (const std::exception& e) {
                o.Error = QString::fromUtf8(e.what());
            } catch (...) {
                o.Error = QStringLiteral("unexpected error");
            }
            outcomes.append(o);
        }
        co_return outcomes;
    }

    // "5001, 5002, 5003 +2 more".
    static QString Numbers(const QList<ManageAccount>& accounts, int max);
    // "2 of 3 done · 5003: refused · 1 skipped".
    static QString Summary(const QList<Outcome>& outcomes, int skipped);
    // "Suspend: 2 done · 1 failed · 1 skipped", then the reasons with their labels and the skipped line.
    static QString Line(const QString& verb, const QList<Outcome>& outcomes, int skipped);
};

// One run at a time behind one confirm button: while a run is in flight Busy holds and a second Start sends
// nothing. The run owns its state: the screen may close meanwhile; the run goes on and `done` is not called
// once the gate is gone.
class RunGate {
public:
    RunGate() = default;
    RunGate(const RunGate&) = delete;
    RunGate& operator=(const RunGate&) = delete;
    ~RunGate() { _s->Open = false; }

    bool Busy() const { return _s->Busy; }

    // `start()` makes the run's task (only when no run is in flight); `done(result)` gets its result.
    template <typename MakeRun, typename Done>
    bool Start(MakeRun start, Done done) {
        if (_s->Busy)
            return false;
        auto run = start();
        _s->Busy = true;
        Drive(_s, std::move(run), std::move(done));
        return true;
    }

private:
    struct State {
        bool Busy = false;
        bool Open = true;
    };
    template <typename T, typename Done>
    static QCoro::Task<void> Drive(std::shared_ptr<State> s, QCoro::Task<T> run, Done done) {
        std::optional<T> result;
        try {
            result.emplace(co_await std::move(run));
        } catch (...) {
            // A run that fails outright only frees the button: its rows already carry their own outcomes.
        }
        s->Busy = false;
        if (s->Open && result)
            done(std::move(*result));
    }

    std::shared_ptr<State> _s = std::make_shared<State>();
};

// The confirmation rows of a bulk status change or group move.
class ConfirmImpact {
public:
    static QList<ImpactRow> Status(const QList<ManageAccount>& apply, const QList<ManageAccount>& skipped, const QString& target);
    static QList<ImpactRow> Status(const QList<ManageAccount>& apply, const QList<ManageAccount>& skipped, bool suspend);
    static QList<ImpactRow> Group(const QList<ManageAccount>& apply, const ManageGroup& group, const QList<ManageAccount>& skipped);
};

}  // namespace ondel::backoffice
