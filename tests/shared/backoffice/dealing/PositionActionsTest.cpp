/*
 * Presses delete, void and reverse against a test broker that spoils the answer, and checks both
 * what the staff member is told and what the server holds. Each round opens a position, arms a
 * fault for that position's path, runs the action and then reads the action requests back. An
 * ActionOnce carries what is known of a press over to the next one, so a test that presses twice
 * has to use the same object.
 */
#include "BackOfficeSupport.h"

#include "shared/backoffice/dealing/PositionActions.h"

namespace ondel::test {
namespace {

using api::JsonBody;
using backoffice::ActionOnce;
using backoffice::PositionActions;

class PositionActionsTest : public StaffSuite {
protected:
    // A position of an account of its own, open or closed.
    QString Position(backoffice::BackOfficeClient& office, int number, bool closed) {
        // The number must be new on each call: the check below expects exactly one position on the
        // account, and a reused number would find an older one as well.
        const QString account = QString::number(number);
        EXPECT_EQ(broker->Control("/dev/client-account", QStringLiteral(R"({"number":"%1","owner":"cli-act-%1","balance":10000})").arg(account)), 200);
        JsonBody::Object body{{"accountId", account}, {"symbolId", "eurusd"}, {"side", "BUY"}, {"volume", "0.01"}};
        EXPECT_TRUE(Await(office.OpenPositionForAccountAsync(body)).Ok());
        const auto open = Await(office.FetchAccountManagePositionsAsync(account));
        EXPECT_TRUE(open.Ok() && open.Value().size() == 1);
        // value(0) gives an empty position when the list is empty, so a failed open shows up as
        // failed expectations and not as a read past the end.
        const QString id = open.Value().value(0).Id;
        if (closed)
            EXPECT_TRUE(Await(office.AdminClosePositionAsync(id, std::nullopt)).Ok());
        return id;
    }
    // The requests for an action on a position, as the server holds them.
    int Requests(backoffice::BackOfficeClient& office, const QString& id, const QString& type) {
        // Reads the server's own list and not the result of the press, so a request held twice
        // shows up as 2.
        const auto all = Await(office.FetchPositionActionRequestsAsync(true));
        EXPECT_TRUE(all.Ok());
        int n = 0;
        for (const auto& r : all.Value())
            n += r.PositionId == id && r.ActionType == type ? 1 : 0;
        return n;
    }
    static QString HeldId(backoffice::BackOfficeClient& office, const QString& id, const QString& type) {
        const auto all = Await(office.FetchPositionActionRequestsAsync(true));
        for (const auto& r : all.Value())
            if (r.PositionId == id && r.ActionType == type)
                return r.Id;
        // An empty id means that no request of this type is held for the position.
        return {};
    }
};

using Press = std::function<QCoro::Task<PositionActions::Run>(backoffice::BackOfficeClient&, ActionOnce&, const QString&)>;

// Type is the name the server stores on the request and the one used in the told text; Path is the
// last part of the address the fault is armed for.
struct ActionKind {
    const char* Type;
    const char* Path;
    bool Closed;   // acts on a closed deal
    Press Run;
};

// Delete and void get a closed position, reverse an open one; Closed tells the fixture which to
// prepare.
const ActionKind Kinds[] = {
    {"DELETE", "delete", true,
     [](backoffice::BackOfficeClient& c, ActionOnce& o, const QString& id) { return PositionActions::DeleteAsync(c, o, id, "booked twice"); }},
    {"VOID", "void", true, [](backoffice::BackOfficeClient& c, ActionOnce& o, const QString& id) { return PositionActions::VoidAsync(c, o, id); }},
    {"REVERSE", "reverse", false,
     [](backoffice::BackOfficeClient& c, ActionOnce& o, const QString& id) {
         return PositionActions::ReverseAsync(c, o, id, "CLOSE_AND_OPEN", QStringLiteral("desk error"));
     }},
};

// Answers that do not name the request that holds the action (lost, empty, a flag alone) are settled by reading the
// position back: held by this staff member's request, or not carried out; never "answer lost", never held twice.
TEST_F(PositionActionsTest, AnAnswerThatNamesNoRequestIsSettledByReadingThePositionBack) {
    auto c = broker->SignedIn(QStringLiteral("admin2"));
    // Fault is pasted as bare members into the JSON sent to /dev/fault. With "act":"after" the
    // action is carried out although its answer is spoilt, so Acted is true; the last row lacks it
    // and nothing is done.
    const struct {
        const char* Name;
        QString Fault;
        bool Acted;
    } faults[] = {
        {"pending false", R"("body":{"pending":false},"act":"after")", true},
        {"pending without an id", R"("body":{"pending":true},"act":"after")", true},
        {"empty list", R"("body":[],"act":"after")", true},
        {"bare 502", R"("status":502,"body":"<html>Bad gateway</html>","type":"text/html","act":"after")", true},
        {"empty 200, nothing done", R"("body":"")", false},
    };
    // Three kinds with five faults each use up the accounts 7600 to 7614, clear of the test below,
    // which starts at 7650.
    int number = 7600;
    for (const auto& kind : Kinds) {
        for (const auto& f : faults) {
            SCOPED_TRACE(std::string(kind.Type) + ": " + f.Name);
            const QString id = Position(*c.Office, number++, kind.Closed);
            // Armed only now because the path contains the id of the position just opened.
            ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"/api/manage/positions/%1/%2","method":"POST",%3})")
                                                        .arg(id, kind.Path, f.Fault)),
                      200);
            // A new object for each round, so no earlier press can influence the result.
            ActionOnce once;
            const PositionActions::Run run = Await(kind.Run(*c.Office, once, id));
            EXPECT_EQ(Requests(*c.Office, id, kind.Type), f.Acted ? 1 : 0);
            if (f.Acted) {
                // The spoilt answer does not give the id, so the expected one is taken from the
                // server. For "pending false" the run must still report held as true with this id,
                // against what the answer itself said.
                const QString held = HeldId(*c.Office, id, kind.Type);
                EXPECT_EQ(run, (PositionActions::Run{true, PositionActions::Told(kind.Type, "held for review, request " + held), true, held}));
            } else {
                EXPECT_EQ(run, (PositionActions::Run{true, PositionActions::Told(kind.Type, PositionActions::NotDone), false, {}}));
            }
        }
    }
}

// A lost answer with the position unreadable is kept: the next press reads it and sends nothing when it was held.
TEST_F(PositionActionsTest, APressAfterALostUnreadOneReadsFirstAndSendsNothing) {
    auto c = broker->SignedIn(QStringLiteral("admin2"));
    int number = 7650;
    for (const auto& kind : Kinds) {
        SCOPED_TRACE(kind.Type);
        const QString id = Position(*c.Office, number++, kind.Closed);
        ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"/api/manage/positions/%1/%2","method":"POST","body":"","act":"after"})")
                                                    .arg(id, kind.Path)),
                  200);
        // The read that should settle the lost answer fails as well, so the first press can tell
        // neither held nor not done.
        ASSERT_EQ(broker->Control("/dev/fault", R"({"path":"/api/manage/position-action-requests","method":"GET","status":503})"), 200);
        // Shared by both presses: it is how the second one knows that an earlier answer was lost.
        ActionOnce once;
        EXPECT_EQ(Await(kind.Run(*c.Office, once, id)), (PositionActions::Run{true, PositionActions::LostUnread, false, {}}));
        // Clears the log so that the count below leaves out the first press's POST.
        broker->ClearRequests();
        // Needs a real answer from the list of requests, so the 503 must have been used up by the
        // first press.
        const QString held = HeldId(*c.Office, id, kind.Type);
        EXPECT_EQ(Await(kind.Run(*c.Office, once, id)),
                  (PositionActions::Run{true, PositionActions::Told(kind.Type, "held for review, request " + held) + PositionActions::EarlierPress,
                                        true, held}));
        int sent = 0;
        for (const auto& r : broker->Requests())
            sent += r.Method == u"POST" ? 1 : 0;
        EXPECT_EQ(sent, 0);
        // Together with the zero POSTs this shows that the one request held is still that of the
        // first press.
        EXPECT_EQ(Requests(*c.Office, id, kind.Type), 1);
    }
}

}  // namespace
}  // namespace ondel::test
