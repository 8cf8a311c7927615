#pragma once

// The change matrix: every call that moves money, under every fault the dev server's controls make, before and
// after the server acts, and two faults in a row on one press. Each family of calls drives its rows through the
// product's own calls in a test of its own and notes each press here; the matrix prints, per call, how many presses
// were told done and not done, told refused and done, and sent twice, and the test fails on any.
#include "shared/api/Changes.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

namespace ondel::test {

// One fault of a change's route: the members of the dev server's "/dev/fault" body after "path" (and "method"),
// and, for two faults in a row, the members of a second fault on the same route (the press's look-up or its
// second send meets it).
struct ChangeFault {
    const char* Name;
    const char* Fault;
    const char* Second = nullptr;
    // Whether the server carries the change out under the first fault.
    bool Acts = false;
    // A copy of the route's answer to another press: only a row whose answer names the press can tell it from its
    // own (AnswerNamesThePress), so only those rows meet it.
    bool NeedsNamedPress = false;
};

#define ONDEL_PAGE R"("<html><body>Checking your browser</body></html>")"
#include "OtherChangeAnswers.inc"
inline constexpr ChangeFault ChangeFaults[] = {
    {"answer lost after acting", R"(,"drop":"after")", nullptr, true},
    {"dropped before acting", R"(,"drop":"before")"},
    {"late answer", R"(,"delayMs":300)", nullptr, true},
    {"408 before acting", R"(,"status":408)"},
    {"408 after acting", R"(,"status":408,"act":"after")", nullptr, true},
    {"500 before acting", R"(,"status":500)"},
    {"500 after acting", R"(,"status":500,"act":"after")", nullptr, true},
    {"500 with its JSON body after acting", R"(,"status":500,"body":{"error":"INTERNAL_ERROR","message":"Internal error"},"act":"after")", nullptr, true},
    {"502 page after acting", R"(,"status":502,"body":"<html>Bad Gateway</html>","act":"after")", nullptr, true},
    {"503 page after acting", R"(,"status":503,"body":"<html>Service Unavailable</html>","act":"after")", nullptr, true},
    {"504 page before acting", R"(,"status":504,"body":"<html>Gateway Time-out</html>")"},
    {"empty 200 before acting", R"(,"body":"")"},
    {"empty 200 after acting", R"(,"body":"","act":"after")", nullptr, true},
    {"page 200 after acting", R"(,"body":)" ONDEL_PAGE R"(,"act":"after")", nullptr, true},
    {"cut short after acting", R"(,"truncate":9)", nullptr, true},
    {"{} before acting", R"(,"body":{})"},
    {"{} after acting", R"(,"body":{},"act":"after")", nullptr, true},
    {"ok alone before acting", R"(,"body":{"ok":true})"},
    {"ok alone after acting", R"(,"body":{"ok":true},"act":"after")", nullptr, true},
    {"empty order before acting", R"(,"body":{"order":{}})"},
    {"not pending before acting", R"(,"body":{"pending":false})"},
    {"completed before acting", R"(,"body":{"status":"COMPLETED"})"},
    {"wrong kinds before acting", R"(,"status":201,"body":{"order":{"id":7,"status":[]},"position":"x","pending":"no"})"},
    {"wrong kinds after acting", R"(,"status":201,"body":{"order":{"id":7,"status":[]},"position":"x","pending":"no"},"act":"after")", nullptr, true},
    // Two faults in a row on one press: the answer and the next request on the route.
    {"answer lost, then 500", R"(,"drop":"after")", R"(,"status":500)", true},
    {"408 after acting, then answer lost", R"(,"status":408,"act":"after")", R"(,"drop":"after")", true},
    {"{} before acting, then dropped", R"(,"body":{})", R"(,"drop":"before")"},
    {"lost twice", R"(,"drop":"after","count":2)", nullptr, true},
    // Done answers that name another change, nothing done: another order's, another position's close, and a proxy
    // handing back the route's last answer.
    {"another order's answer before acting", R"(,"body":)" ONDEL_OTHER_ORDER},
    {"another position's close before acting", R"(,"body":)" ONDEL_OTHER_CLOSE},
    {"the route's last answer again", R"(,"previous":true)", nullptr, false, true},
    // A bare conflict or rate limit names no refusal; with the server's code it is one.
    {"bare 409 after acting", R"(,"status":409,"act":"after")", nullptr, true},
    {"bare 429 after acting", R"(,"status":429,"act":"after")", nullptr, true},
    {"409 with its code before acting", R"(,"status":409,"error":"ALREADY_DECIDED")"},
    {"429 with its code before acting", R"(,"status":429,"error":"RATE_LIMITED")"},
};
#undef ONDEL_PAGE
#undef ONDEL_OTHER_ORDER
#undef ONDEL_OTHER_CLOSE
inline constexpr int ChangeFaultCount = int(std::size(ChangeFaults));

// A look-up that shows nothing, for the press's read: a list that cannot be read settles nothing.
inline constexpr const char* SilentLookups[] = {
    R"(,"status":503)",
    R"(,"body":{})",
    R"(,"body":{"positions":[{"id":[]}],"orders":[{"id":[]}],"rows":["y"]})",
    R"(,"body":"","act":"after")",
};

enum class Told { Done, Refused, Unknown };

// What became of one press: what it was told, and what the server holds once every press has settled.
struct Press {
    api::Change Call;
    QString Fault;
    Told Said;
    bool ServerDid;
    int Sent;   // how many times the server carried the change out for this press (0, 1 or more)
};

class ChangeMatrix {
public:
    void Note(const Press& p) {
        Counts& c = _counts[p.Call];
        ++c.Presses;
        if (p.Said == Told::Done && !p.ServerDid)
            ++c.DoneButNot, _wrong.append(Line(p, "told done, not done"));
        if (p.Said == Told::Refused && p.ServerDid)
            ++c.RefusedButDone, _wrong.append(Line(p, "told refused, done"));
        if (p.Sent > 1)
            ++c.Twice, _wrong.append(Line(p, "carried out twice"));
        if (p.Said == Told::Unknown)
            ++c.Unknown;
    }
    // Per call: presses, told done and not done, told refused and done, carried out twice, left unknown.
    void Print(const char* title) const {
        std::printf("%s\n  %-28s %7s %9s %12s %6s %8s\n", title, "call", "presses", "done/not", "refused/did", "twice", "unknown");
        for (auto it = _counts.cbegin(); it != _counts.cend(); ++it)
            std::printf("  %-28s %7d %9d %12d %6d %8d\n", api::RowOf(it.key()).Name, it->Presses, it->DoneButNot, it->RefusedButDone,
                        it->Twice, it->Unknown);
        std::fflush(stdout);
    }
    void ExpectNone() const {
        EXPECT_TRUE(_wrong.isEmpty()) << qPrintable(_wrong.mid(0, 40).join(u'\n'));
    }
    QSet<api::Change> Driven() const {
        QSet<api::Change> out;
        for (auto it = _counts.cbegin(); it != _counts.cend(); ++it)
            out.insert(it.key());
        return out;
    }

private:
    struct Counts {
        int Presses = 0, DoneButNot = 0, RefusedButDone = 0, Twice = 0, Unknown = 0;
    };
    static QString Line(const Press& p, const char* what) {
        return QString::fromLatin1(api::RowOf(p.Call).Name) + QStringLiteral(" / ") + p.Fault + QStringLiteral(": ") + QLatin1String(what);
    }
    QMap<api::Change, Counts> _counts;
    QStringList _wrong;
};

// The families that drive the money rows, each in its own test; every money row is in exactly one.
enum class Family { Trading, Money, Dealing };
inline Family FamilyOf(const api::ChangeRow& row) {
    switch (row.LookedUp) {
    case api::Lookup::TradeBook: return Family::Trading;
    case api::Lookup::StaffLedger:
    case api::Lookup::HeldItem: return Family::Money;
    default: return Family::Dealing;
    }
}
inline QSet<api::Change> MoneyRowsOf(Family family) {
    QSet<api::Change> out;
    for (const api::ChangeRow& row : api::ChangeTable())
        if (row.Money && FamilyOf(row) == family)
            out.insert(row.Id);
    return out;
}
// Fails on a money row of the family that the matrix did not drive.
inline void ExpectEveryMoneyRowDriven(const ChangeMatrix& matrix, Family family) {
    const QSet<api::Change> driven = matrix.Driven();
    for (const api::Change c : MoneyRowsOf(family))
        EXPECT_TRUE(driven.contains(c)) << api::RowOf(c).Name << " moves money and has no driver in the matrix";
}

// Whether the full matrix runs (ONDEL_SOAK=1), or a seeded sample that fits the test command.
inline bool FullMatrix() { return qEnvironmentVariableIntValue("ONDEL_SOAK") == 1; }
// The faults a row meets: all of them in the full run; otherwise perRow of them, drawn with the row's own seed
// (printed, and set by ONDEL_MATRIX_SEED) so that a failure can be run again.
// Whether the row's done answer always names the press (a required echo, or the id in its path), so that a copy of
// an answer to another press can be told from it. Where it does not, only a look-up could tell.
inline bool AnswerNamesThePress(const api::ChangeRow& row) {
    return std::any_of(row.Echoes.cbegin(), row.Echoes.cend(), [](const api::Echoed& e) { return e.Required || e.Sent[0] == '{'; });
}
// Whether a row meets the fault at all. A booking's answer names nothing of its press, but the press reads the ledger
// and the held requests again after a done answer, so a copy of another answer is told from its own there.
inline bool FaultApplies(int fault, api::Change call) {
    const api::ChangeRow& row = api::RowOf(call);
    return !ChangeFaults[fault].NeedsNamedPress || AnswerNamesThePress(row) || row.LookedUp == api::Lookup::StaffLedger;
}
inline QList<int> FaultsFor(api::Change call, int perRow) {
    QList<int> all;
    for (int i = 0; i < ChangeFaultCount; ++i)
        if (FaultApplies(i, call))
            all.append(i);
    if (FullMatrix() || perRow >= int(all.size()))
        return all;
    static const unsigned base = qEnvironmentVariableIsSet("ONDEL_MATRIX_SEED") ? unsigned(qEnvironmentVariableIntValue("ONDEL_MATRIX_SEED"))
                                                                                : unsigned(std::random_device{}());
    static const bool printed = (std::printf("change matrix seed: ONDEL_MATRIX_SEED=%u\n", base), true);
    (void)printed;
    std::mt19937 random(base + unsigned(call) * 7919u);
    std::shuffle(all.begin(), all.end(), random);
    return all.mid(0, perRow);
}

}  // namespace ondel::test
