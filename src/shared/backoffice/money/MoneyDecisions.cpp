#include "shared/backoffice/money/MoneyDecisions.h"

#include "shared/backoffice/client/StaffAmount.h"
#include "shared/backoffice/framework/ServerRefusal.h"
#include "shared/backoffice/money/FundsTransfer.h"
#include "shared/backoffice/money/StaffFundsForm.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace ondel::backoffice {

int MoneyOnce::PlatformDoubleClickMs() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::styleHints()->mouseDoubleClickInterval();
    return 400;
}

namespace {

bool SameMoney(double a, const core::ExactDecimal& b) {
    const auto exact = core::ExactDecimal::FromDouble(a);
    return exact && *exact == b;
}

bool MoneySamePress(const MoneyPress& a, const MoneyPress& b) {
    return a.Kind == b.Kind && a.AccountId == b.AccountId && a.ToAccountId == b.ToAccountId && a.Amount == b.Amount &&
           a.Note.trimmed() == b.Note.trimmed();
}

// A staff deposit or withdrawal: the press's kind is the funds type.
bool MoneyIsFunds(const MoneyPress& p) {
    return p.Kind != MoneyDecisions::Adjustment && p.Kind != MoneyDecisions::Credit && p.Kind != MoneyDecisions::Transfer;
}

// A read the server refused for the account itself (out of scope, not found) would refuse the send alike: its words
// tell the staff member more than "could not be read".
template <typename R>
void MoneyReadRefusal(const R& read, QString* refusal) {
    if (refusal && !read.Ok() && (read.Status() == 403 || read.Status() == 404))
        *refusal = ServerRefusal::From(read).Message;
}

// A list is cut only when the server says so; one that fills the row limit and is not marked cut is whole.
template <typename R>
bool MoneyListWhole(const R& list) {
    return !list.Truncated();
}

// A ledger line that books the press: its kind (credit lines under any name the server gives them), amount and note.
bool MoneyLineBooks(const AccountTimelineRow& row, const MoneyPress& press, const QString& note) {
    const auto booked = core::ExactDecimal::Parse(row.Amount);
    if (!booked || row.Note.trimmed() != note)
        return false;
    if (press.Kind == MoneyDecisions::Credit) {
        // A removal may be written as a positive line of its own kind.
        if (row.TxType == u"CREDIT_OUT")
            return *booked == press.Amount || (press.Amount < core::ExactDecimal() && core::ExactDecimal() - *booked == press.Amount);
        if (row.TxType != u"CREDIT" && row.TxType != u"CREDIT_IN")
            return false;
        return *booked == press.Amount;
    }
    return row.TxType == press.Kind && *booked == press.Amount;
}

bool MoneySameName(const QString& a, const QString& b) { return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0; }

// The approval requests that hold a change like the press; false when the queue cannot be read whole.
QCoro::Task<bool> MoneySeeHeldAsync(BackOfficeClient& client, MoneyPress press, QString staffName, MoneySeen& seen, QString* refusal) {
    const auto queue = co_await client.FetchBalanceAdjustmentRequestsAsync(true);
    MoneyReadRefusal(queue, refusal);
    if (!queue.Ok() || !MoneyListWhole(queue))
        co_return false;
    const QString note = press.Note.trimmed();
    for (const BalanceAdjustmentRequest& r : queue.Value()) {
        const bool account = press.Kind == MoneyDecisions::Transfer ? r.AccountNumber == press.AccountNumber
                                                                    : r.AccountId == press.AccountId || r.AccountNumber == press.AccountId;
        const bool kind = press.Kind == MoneyDecisions::Transfer ? r.KindLabel() == u"TRANSFER" : r.Kind == press.Kind;
        if (account && kind && SameMoney(r.Amount, press.Amount) && r.Note.trimmed() == note)
            seen.Rows.insert(r.Id, {r.Status, MoneySameName(staffName, r.RequestedBy)});
    }
    co_return true;
}

// Counts the rows like the press that the server lists after the mark of an earlier read (since; all rows shown
// without one) and keeps the newest row's id as this read's mark. The server lists its newest rows first. False
// when the rows shown do not reach back to the mark, or a row walked names no id to mark it by.
template <typename Row, typename Like>
bool MoneyCountSince(const QList<Row>& rows, bool cut, const MoneySeen* since, QString (*id)(const Row&), Like like, MoneySeen& seen) {
    seen.Line = rows.isEmpty() ? QString() : id(rows.first());
    if (!rows.isEmpty() && seen.Line.isEmpty())
        return false;
    for (const Row& row : rows) {
        if (since && !since->Line.isEmpty() && id(row) == since->Line)
            return true;
        if (id(row).isEmpty())
            return false;
        seen.Booked += like(row) ? 1 : 0;
    }
    // A read before the send needs only its newest row; one after it must show every row back to the mark.
    return !since || (since->Line.isEmpty() && !cut);
}

QString MoneyLineId(const AccountTimelineRow& row) { return row.EntityId; }
QString MoneyLegId(const TransferRow& row) { return row.Id; }

// What the server shows now of changes like the press, each by its own booking: a ledger entry of the kind, amount
// and note (balance and credit alike) or a transfer leg after the mark of the read before the send (since), a held
// request, a staff funds entry. None when a list cannot be read, a list of held or funds entries is cut, or a
// ledger does not reach back to the mark.
QCoro::Task<std::optional<MoneySeen>> MoneySeeAsync(BackOfficeClient& client, MoneyPress press, QString staffName,
                                                    const MoneySeen* since, QString* refusal = nullptr) {
    MoneySeen seen;
    const QString note = press.Note.trimmed();
    if (press.Kind == MoneyDecisions::Credit || press.Kind == MoneyDecisions::Adjustment) {
        const auto ledger = co_await client.FetchAccountActivityAsync(press.AccountId);
        MoneyReadRefusal(ledger, refusal);
        if (!ledger.Ok())
            co_return std::nullopt;
        const auto like = [&](const AccountTimelineRow& row) { return MoneyLineBooks(row, press, note); };
        if (!MoneyCountSince(ledger.Value(), ledger.Truncated(), since, &MoneyLineId, like, seen))
            co_return std::nullopt;
    } else if (press.Kind == MoneyDecisions::Transfer) {
        const auto legs = co_await client.FetchTransfersAsync();
        MoneyReadRefusal(legs, refusal);
        if (!legs.Ok())
            co_return std::nullopt;
        const auto like = [&](const TransferRow& t) {
            return t.AccountNumber == press.AccountNumber && t.Type == u"TRANSFER_OUT" && t.Note.trimmed() == note && SameMoney(t.Amount, -press.Amount);
        };
        if (!MoneyCountSince(legs.Value(), legs.Truncated(), since, &MoneyLegId, like, seen))
            co_return std::nullopt;
    } else {
        // A staff deposit or withdrawal is its own entry in the funds list, held or booked. Only a withdrawal held
        // for a second approval names its recorder (as its first approver).
        const auto funds = co_await client.FetchFundsRequestsAsync();
        MoneyReadRefusal(funds, refusal);
        if (!funds.Ok() || !MoneyListWhole(funds))
            co_return std::nullopt;
        const QString me = funds.Value().CurrentAdminId;
        for (const FundsRequest& r : funds.Value().Rows)
            if ((r.AccountId == press.AccountId || r.AccountNumber == press.AccountNumber) && r.IsStaff() && r.Type == press.Kind &&
                SameMoney(r.Amount, press.Amount) && r.Note.trimmed() == note)
                seen.Rows.insert(r.Id, {r.Status, !me.isEmpty() && r.MarkedByAdminId == me});
        co_return seen;
    }
    if (!co_await MoneySeeHeldAsync(client, press, staffName, seen, refusal))
        co_return std::nullopt;
    co_return seen;
}

// The press as the server shows it after before, when it does: booked, held in a row of its own that was not there,
// or held and reviewed since by another staff member (approved and booked, or rejected). A change like it that the
// server shows without naming whose it is is told as such: it may be another desk's. Now is read since before.
std::optional<MoneyRun> MoneyShown(const MoneyPress& press, const MoneySeen& before, const MoneySeen& now) {
    bool other = false;
    for (auto it = now.Rows.cbegin(); it != now.Rows.cend(); ++it) {
        if (before.Rows.contains(it.key()))
            continue;
        if (!it->Mine) {
            other = true;
            continue;
        }
        const QString& status = it->Status;
        if (status == u"REJECTED" || status == u"CANCELLED")
            return MoneyRun{MoneyRun::Kind::Overtaken, status, MoneyDecisions::RejectedMeanwhile, it.key()};
        if (status == u"APPROVED")
            return MoneyRun{MoneyRun::Kind::Done, status, {}, it.key()};
        if (MoneyIsFunds(press) && !status.isEmpty() && status != u"PENDING")
            return MoneyRun{MoneyRun::Kind::Done, status, {}, {}};
        return MoneyRun{MoneyRun::Kind::Done, QStringLiteral("PENDING"), {}, it.key()};
    }
    if (other || now.Booked > 0)
        return MoneyRun{MoneyRun::Kind::Unknown, {}, MoneyDecisions::NotTellable, {}};
    return std::nullopt;
}

// The press sent once: Done, Refused, or Unknown when no answer told what became of it.
QCoro::Task<MoneyRun> MoneySendAsync(BackOfficeClient& client, MoneyPress press) {
    if (MoneyIsFunds(press)) {
        const auto [entry, error] = co_await client.RecordStaffFundsAsync(press.AccountId, press.Funds);
        if (entry) {
            if (entry->Undone())
                co_return MoneyRun{MoneyRun::Kind::Refused, entry->Status, {}, entry->TransactionId};
            const QString status = entry->Pending ? QStringLiteral("PENDING") : entry->Status.isEmpty() ? QStringLiteral("COMPLETED") : entry->Status;
            co_return MoneyRun{MoneyRun::Kind::Done, status, {}, entry->Pending ? entry->TransactionId : QString()};
        }
        co_return MoneyRun{error->OutcomeUnknown ? MoneyRun::Kind::Unknown : MoneyRun::Kind::Refused, {}, error->Message, {}};
    }
    if (press.Kind == MoneyDecisions::Transfer) {
        const auto sent = co_await client.CreateTransferAsync(press.AccountId, press.ToAccountId, press.Text, press.Note);
        if (sent.Ok()) {
            // A transfer that waits for a second staff member has moved nothing yet.
            if (sent.Value()[u"pending"].Bool().value_or(false) || sent.Status() == 202)
                co_return MoneyRun{MoneyRun::Kind::Done, QStringLiteral("PENDING"), {}, sent.Value()[u"requestId"].String()};
            co_return MoneyRun{MoneyRun::Kind::Done, QStringLiteral("COMPLETED"), {}, {}};
        }
        if (sent.OutcomeUnknown())
            co_return MoneyRun{MoneyRun::Kind::Unknown, {}, sent.Error(), {}};
        co_return MoneyRun{MoneyRun::Kind::Refused, {}, ServerRefusal::From(sent).Message, {}};
    }
    auto call = press.Kind == MoneyDecisions::Credit ? client.AdjustCreditAsync(press.AccountId, press.Text, press.Currency, press.Note)
                                                     : client.AdjustBalanceAsync(press.AccountId, press.Text, press.Currency, press.Note);
    const auto sent = co_await std::move(call);
    if (sent.Ok()) {
        const MoneyChange& change = sent.Value();
        co_return MoneyRun{MoneyRun::Kind::Done, change.Pending ? QStringLiteral("PENDING") : QStringLiteral("COMPLETED"), {}, change.RequestId};
    }
    if (sent.OutcomeUnknown())
        co_return MoneyRun{MoneyRun::Kind::Unknown, {}, sent.Error(), {}};
    co_return MoneyRun{MoneyRun::Kind::Refused, {}, sent.NotSent() ? sent.Error() : ServerRefusal::From(sent).Message, {}};
}

// A press that ends without sending its change and without finding it booked: a click right after it is not the
// second click of a press that sent, but a press of its own.
MoneyRun MoneyNothingSent(MoneyOnce& once, const QString& key, MoneyRun run) {
    if (const auto pressed = once.Pressed.find(key); pressed != once.Pressed.end())
        pressed->NothingSent = true;
    return run;
}

// The audit action the server writes for a booking of the press's kind, on the account the money leaves.
QString MoneyAuditAction(const MoneyPress& press) {
    if (press.Kind == MoneyDecisions::Adjustment)
        return QStringLiteral("BALANCE_ADJUSTED");
    if (press.Kind == MoneyDecisions::Credit)
        return QStringLiteral("CREDIT_ADJUSTED");
    if (press.Kind == MoneyDecisions::Transfer)
        return QStringLiteral("TRANSFER_MADE");
    if (press.Kind == u"DEPOSIT")
        return QStringLiteral("DEPOSIT_RECORDED");
    if (press.Kind == u"WITHDRAWAL")
        return QStringLiteral("WITHDRAWAL_RECORDED");
    return {};
}

// How many pages of the audit log a look-up reads back to its mark before it leaves the log's word open.
constexpr int MoneyAuditPages = 200;

// The newest entry of the account's audit log, as the read before the send sees it: the mark the look-up after a
// lost answer reads back to. None when the staff member is not known from the sign-in or the log cannot be read:
// the press is still sent, and its look-up cannot ask the log.
QCoro::Task<std::optional<QString>> MoneyAuditMarkAsync(BackOfficeClient& client, MoneyPress press) {
    if (client.SignedInEmail().isEmpty() || MoneyAuditAction(press).isEmpty())
        co_return std::nullopt;
    const auto page = co_await client.FetchAuditPageAsync(press.AccountNumber, {}, {}, {}, {});
    if (!page.Ok())
        co_return std::nullopt;
    const QList<AuditEntry>& rows = page.Value().Rows;
    if (rows.isEmpty())
        co_return QString();
    if (rows.first().Row.Id.isEmpty())
        co_return std::nullopt;
    co_return rows.first().Row.Id;
}

// Who booked changes of the press's kind on its account after the mark, as the audit log names them.
struct MoneyAuthors {
    int Mine = 0;
    int Others = 0;
};

// The log read page by page, newest first and narrowed to the account, back to the mark of the read before the send.
// None when the staff member is not known from the sign-in, there is no mark, or the log does not reach back to it.
QCoro::Task<std::optional<MoneyAuthors>> MoneyAuthorsAsync(BackOfficeClient& client, MoneyPress press, std::optional<QString> mark) {
    const QString me = client.SignedInEmail();
    const QString action = MoneyAuditAction(press);
    if (me.isEmpty() || action.isEmpty() || !mark)
        co_return std::nullopt;
    MoneyAuthors authors;
    QString beforeId;
    for (int pages = 0; pages < MoneyAuditPages; ++pages) {
        const auto page = co_await client.FetchAuditPageAsync(press.AccountNumber, {}, {}, {}, beforeId);
        if (!page.Ok())
            co_return std::nullopt;
        const QList<AuditEntry>& rows = page.Value().Rows;
        for (const AuditEntry& e : rows) {
            if (!mark->isEmpty() && e.Row.Id == *mark)
                co_return authors;
            if (e.Row.Id.isEmpty())
                co_return std::nullopt;
            if (e.Action != action || e.Row.EntityType != u"ACCOUNT" || (e.Row.EntityId != press.AccountNumber && e.Row.EntityId != press.AccountId))
                continue;
            ++(MoneySameName(me, e.Row.ActorEmail) ? authors.Mine : authors.Others);
        }
        // The log's end: read whole back to a mark of an empty log; a mark it no longer shows leaves its word open.
        if (!page.Value().HasOlder) {
            if (!mark->isEmpty())
                co_return std::nullopt;
            co_return authors;
        }
        if (rows.isEmpty() || rows.last().Row.Id == beforeId)
            co_return std::nullopt;
        beforeId = rows.last().Row.Id;
    }
    co_return std::nullopt;
}

// Bookings like the press that a read since before shows without naming them this staff member's; with rows,
// those whose row names no author either (a funds entry; a held request names its requester).
int MoneyUnclaimed(const MoneyPress& press, const MoneySeen& before, const MoneySeen& now, bool rows = true) {
    int unclaimed = now.Booked;
    for (auto it = now.Rows.cbegin(); it != now.Rows.cend(); ++it)
        unclaimed += !before.Rows.contains(it.key()) && !it->Mine && (rows || MoneyIsFunds(press)) ? 1 : 0;
    return unclaimed;
}

// What the server shows of the press read before before, as MoneyShown, with the audit log's word on a booking
// that names no author. Each such booking found is one entry of the log since the mark: where none of the entries is
// this staff member's and other desks' entries account for every booking found, those are theirs and this press
// booked nothing (none). Otherwise it stays not tellable: the log names the staff member, not the session (another
// window, a second desk signed in as the same person), and an entry names neither amount nor note, so an equal
// booking of the other session reads as this press's.
QCoro::Task<std::optional<MoneyRun>> MoneyToldAsync(BackOfficeClient& client, MoneyPress press, MoneySeen before, MoneySeen now) {
    std::optional<MoneyRun> shown = MoneyShown(press, before, now);
    if (!shown || shown->Error != MoneyDecisions::NotTellable)
        co_return shown;
    const auto authors = co_await MoneyAuthorsAsync(client, press, before.Audit);
    if (authors && authors->Mine == 0 && authors->Others >= MoneyUnclaimed(press, before, now, false))
        co_return std::nullopt;
    co_return shown;
}

// Whether what the server shows after a done answer holds what the answer told: the request it named held, now and
// not before, or a booking (a held funds entry or a booked one) like the press that was not there before.
bool MoneyShowsDone(const MoneyRun& run, const MoneySeen& before, const MoneySeen& now) {
    if (!run.RequestId.isEmpty())
        return now.Rows.contains(run.RequestId) && !before.Rows.contains(run.RequestId);
    if (now.Booked > 0)
        return true;
    for (auto it = now.Rows.cbegin(); it != now.Rows.cend(); ++it)
        if (!before.Rows.contains(it.key()))
            return true;
    return false;
}

// A booking made while unclaimed changes like it were on the account says how many the account now shows.
MoneyRun MoneyBookedBeside(MoneyRun run, const MoneyPress& press, int unclaimed) {
    if (unclaimed > 0 && run.Outcome == MoneyRun::Kind::Done && run.Status != u"PENDING")
        run.Error = MoneyDecisions::BookedAgain(unclaimed + 1, press.Amount, press.Note.trimmed());
    return run;
}

// The press behind its guard: the last change of its key settled first, then read, sent once, and read again when
// the answer told nothing. One whose booking cannot be told as its own stays held: the next press reads and tells
// what is on the account, sending nothing, and only a press after that may book again, saying so.
QCoro::Task<MoneyRun> MoneySettledAsync(BackOfficeClient& client, MoneyOnce& once, QString key, MoneyPress press) {
    const QString staff = client.SignedInEmail();
    int unclaimed = 0;
    if (const auto lost = once.Kept.constFind(key); lost != once.Kept.constEnd()) {
        const MoneyLost earlier = *lost;
        const auto now = co_await MoneySeeAsync(client, earlier.Press, staff, &earlier.Before);
        if (!now)
            co_return MoneyNothingSent(once, key, MoneyRun{MoneyRun::Kind::Unknown, {}, MoneyDecisions::StillChecking, {}});
        auto shown = co_await MoneyToldAsync(client, earlier.Press, earlier.Before, *now);
        const bool untold = shown && shown->Error == MoneyDecisions::NotTellable;
        if (untold && !earlier.Told) {
            // Told once what is on the account: the press after this one may book again.
            MoneyLost told = earlier;
            told.Told = true;
            once.Keep(key, told);
            shown->Error = MoneyDecisions::ShownOnAccount;
            co_return MoneyNothingSent(once, key, *shown);
        }
        once.Settle(key);
        if (untold) {
            if (MoneySamePress(earlier.Press, press))
                unclaimed = MoneyUnclaimed(earlier.Press, earlier.Before, *now);
        } else if (shown) {
            if (MoneySamePress(earlier.Press, press))
                co_return *shown;
            if (shown->Outcome != MoneyRun::Kind::Done)
                co_return MoneyNothingSent(once, key, *shown);
            shown->Outcome = MoneyRun::Kind::Refused;
            shown->Error = MoneyDecisions::EarlierWentThrough;
            co_return MoneyNothingSent(once, key, *shown);
        }
        // The server does not show it booked, or this press was told what is on the account already: it may send.
    }
    QString refusal;
    std::optional<MoneySeen> before = co_await MoneySeeAsync(client, press, staff, nullptr, &refusal);
    if (!before)
        co_return MoneyNothingSent(once, key,
                                   MoneyRun{MoneyRun::Kind::Refused, {}, refusal.isEmpty() ? MoneyDecisions::NotRead : refusal, {}});
    // The holds could not be read in full: one of them may be this change, so this press only reads.
    if (once.ReadFirst()) {
        once.ReadMade();
        co_return MoneyNothingSent(once, key, MoneyRun{MoneyRun::Kind::Refused, {}, MoneyDecisions::HoldsUnread, {}});
    }
    before->Audit = co_await MoneyAuditMarkAsync(client, press);
    // Held from the moment it leaves: a client made again before the answer reads the server before it sends.
    once.Keep(key, MoneyLost{press, *before});
    MoneyRun run = co_await MoneySendAsync(client, press);
    if (run.Outcome != MoneyRun::Kind::Done && run.Outcome != MoneyRun::Kind::Unknown) {
        once.Settle(key);
        co_return run;
    }
    const std::optional<MoneySeen> after = co_await MoneySeeAsync(client, press, staff, &*before);
    if (run.Outcome == MoneyRun::Kind::Done) {
        // A booking's answer names nothing of the press (its account, amount or note), so a copy of another booking's
        // answer reads alike: it counts once the server shows the booking, or the request holding it, that was not
        // there before. Otherwise the outcome is not known.
        if (after && MoneyShowsDone(run, *before, *after)) {
            once.Settle(key);
            co_return MoneyBookedBeside(run, press, unclaimed);
        }
        // A list that does not reach back to the mark: the audit log since the mark names this staff member's booking.
        if (!after && run.RequestId.isEmpty()) {
            const auto authors = co_await MoneyAuthorsAsync(client, press, before->Audit);
            if (authors && authors->Mine > 0) {
                once.Settle(key);
                co_return MoneyBookedBeside(run, press, unclaimed);
            }
        }
        run = MoneyRun{MoneyRun::Kind::Unknown, {}, api::ApiResult<int>::OutcomeUnknownText(), {}};
    }
    if (after) {
        const auto shown = co_await MoneyToldAsync(client, press, *before, *after);
        // Told by what the server shows; one whose author nothing names stays held.
        if (shown && shown->Error != MoneyDecisions::NotTellable) {
            once.Settle(key);
            co_return MoneyBookedBeside(*shown, press, unclaimed);
        }
        if (shown)
            co_return *shown;
    }
    co_return run;
}

// A press of the change pressed last on its key within the double-click interval, by a press that is still on its
// way or that sent: the same press.
bool MoneyJustPressed(const MoneyOnce& once, const QString& key, const MoneyPress& press) {
    const auto last = once.Pressed.constFind(key);
    return once.DoubleClickMs > 0 && last != once.Pressed.constEnd() && !last->NothingSent && MoneySamePress(last->Press, press) &&
           !last->Since.hasExpired(once.DoubleClickMs);
}

// A press behind the guard of its key, one send at a time; settle carries it out.
template <typename Settle>
QCoro::Task<MoneyRun> MoneyOnceAsync(BackOfficeClient& client, MoneyOnce& once, QString key, MoneyPress press, Settle settle) {
    // A double click is one press: the second says it sent nothing. A click after a press that sent nothing is a
    // press of its own, which reads and may send.
    if (MoneyJustPressed(once, key, press))
        co_return MoneyRun{MoneyRun::Kind::Busy, {}, MoneyDecisions::JustSent, {}};
    if (!once.Sends.TryBegin(key))
        co_return MoneyRun{MoneyRun::Kind::Busy, {}, MoneyDecisions::StillSending, {}};
    // What another client of this staff member left unknown, or this one before a restart, is read first.
    once.UseHoldsOf(client);
    MoneyOnce::Sent& pressed = once.Pressed[key];
    pressed = MoneyOnce::Sent{press, {}};
    pressed.Since.start();
    MoneyRun run;
    try {
        run = co_await settle(std::move(press));
    } catch (...) {
        once.Sends.End(key);
        throw;
    }
    once.Sends.End(key);
    co_return run;
}

QCoro::Task<MoneyRun> MoneyPressAsync(BackOfficeClient& client, MoneyOnce& once, MoneyPress press) {
    const QString key = MoneyOnce::Key(press.AccountId, press.Kind);
    co_return co_await MoneyOnceAsync(client, once, key, std::move(press), [&client, &once, &key](MoneyPress p) {
        return MoneySettledAsync(client, once, key, std::move(p));
    });
}

// What a decision asked for, as the item's status shows it once carried out.
bool MoneyDecidedAsAsked(const QString& action, const QString& status, bool marked) {
    if (action == u"REJECT")
        return status == u"REJECTED";
    if (action == u"UNMARK")
        return status == u"PENDING" && !marked;
    if (action == u"APPROVE")
        return status == u"COMPLETED" || status == u"APPROVED" || (status == u"PENDING" && marked);
    return false;
}

// A funds request or an approval request as a read shows it: its status, and whether this staff member's first
// approval is on record. None when the list cannot be read or does not hold the item.
struct MoneyItemSeen {
    QString Status;
    bool MarkedByMe = false;
};

// The items a decision is made on: a funds request, an approval request for a balance change, one for a position,
// a partner's payout.
enum class MoneyItem { Funds, Balance, Position, Payout };

// What a read shows of an item that has left a list of waiting items only: decided, not how.
const QString MoneyDecidedUnseen = QStringLiteral("DECIDED");

// An approval request as the list of all of them shows it (decided ones included); none when the list cannot be
// read or does not hold it.
template <typename R>
std::optional<MoneyItemSeen> MoneyApprovalSeen(const R& list, const QString& requestId) {
    if (list.Ok())
        for (const auto& r : list.Value())
            if (r.Id == requestId)
                return MoneyItemSeen{r.Status, false};
    return std::nullopt;
}

QCoro::Task<std::optional<MoneyItemSeen>> MoneySeeItemAsync(BackOfficeClient& client, MoneyItem item, QString requestId) {
    if (item == MoneyItem::Payout) {
        // The payout queue lists the waiting payouts only.
        const auto list = co_await client.FetchCrmIbPayoutsAsync();
        if (!list.Ok())
            co_return std::nullopt;
        for (const CrmIbPayoutRow& r : list.Value().Rows)
            if (r.Id == requestId)
                co_return MoneyItemSeen{QStringLiteral("PENDING"), false};
        co_return MoneyItemSeen{MoneyDecidedUnseen, false};
    }
    if (item == MoneyItem::Position) {
        const auto list = co_await client.FetchPositionActionRequestsAsync(true);
        co_return MoneyApprovalSeen(list, requestId);
    }
    if (item == MoneyItem::Balance) {
        const auto list = co_await client.FetchBalanceAdjustmentRequestsAsync(true);
        co_return MoneyApprovalSeen(list, requestId);
    }
    const auto list = co_await client.FetchFundsRequestsAsync();
    if (list.Ok())
        for (const FundsRequest& r : list.Value().Rows)
            if (r.Id == requestId)
                co_return MoneyItemSeen{r.Status, r.IsMarked() && r.MarkedByAdminId == list.Value().CurrentAdminId};
    co_return std::nullopt;
}

// What a read of the item tells of a decision: carried out as asked, decided otherwise by someone else, or still
// open (none).
std::optional<MoneyRun> MoneyItemTold(const QString& action, const MoneyItemSeen& seen) {
    if (seen.Status == MoneyDecidedUnseen)
        return MoneyRun{MoneyRun::Kind::Unknown, {}, MoneyDecisions::DecidedUnseen, {}};
    if (MoneyDecidedAsAsked(action, seen.Status, seen.MarkedByMe))
        return MoneyRun{MoneyRun::Kind::Done, seen.Status, {}, {}};
    if (seen.Status != u"PENDING")
        return MoneyRun{MoneyRun::Kind::Overtaken, seen.Status, MoneyDecisions::ReviewedMeanwhile, {}};
    return std::nullopt;
}

// The decision sent once: the answer as the table reads it, and a lost or refused one told by what the item shows.
template <typename R>
QCoro::Task<MoneyRun> MoneyDecisionToldAsync(BackOfficeClient& client, MoneyItem item, QString requestId, QString action, R sent,
                                             QString status, bool marked) {
    // A done answer that shows the item otherwise than asked says nothing of this decision.
    if (sent.Ok() && MoneyDecidedAsAsked(action, status, marked))
        co_return MoneyRun{MoneyRun::Kind::Done, status, {}, {}};
    const bool unknown = sent.Ok() || sent.OutcomeUnknown();
    std::optional<MoneyItemSeen> seen;
    if (unknown || sent.Status() == 409)
        seen = co_await MoneySeeItemAsync(client, item, requestId);
    if (unknown) {
        if (seen && seen->Status != MoneyDecidedUnseen)
            if (auto told = MoneyItemTold(action, *seen))
                co_return *told;
        if (seen && seen->Status == MoneyDecidedUnseen)
            co_return *MoneyItemTold(action, *seen);
        co_return MoneyRun{MoneyRun::Kind::Unknown, seen ? seen->Status : QString(),
                           sent.Ok() ? api::ApiResult<int>::OutcomeUnknownText() : sent.Error(), {}};
    }
    // Already decided: by someone else, as the read shows.
    if (sent.Status() == 409 && seen && seen->Status != u"PENDING")
        co_return MoneyRun{MoneyRun::Kind::Overtaken, seen->Status, MoneyDecisions::ReviewedMeanwhile, {}};
    co_return MoneyRun{MoneyRun::Kind::Refused, {}, ServerRefusal::From(sent).Message, {}};
}

// The decision sent, and told by its answer or by what the item shows.
QCoro::Task<MoneyRun> MoneyDecisionSentAsync(BackOfficeClient& client, MoneyItem item, QString requestId, QString action, QString note) {
    // One co_await per statement: GCC 12 mishandles a co_await inside a conditional expression.
    if (item == MoneyItem::Balance) {
        const auto sent = co_await client.ReviewBalanceAdjustmentAsync(requestId, action == u"APPROVE", note);
        const QString status = sent.Ok() ? sent.Value()[u"status"].String() : QString();
        co_return co_await MoneyDecisionToldAsync(client, item, requestId, action, sent, status, false);
    }
    if (item == MoneyItem::Payout) {
        const auto sent = co_await client.ReviewCrmIbPayoutAsync(requestId, action);
        const QString status = sent.Ok() ? sent.Value()[u"status"].String() : QString();
        co_return co_await MoneyDecisionToldAsync(client, item, requestId, action, sent, status, false);
    }
    if (item == MoneyItem::Position) {
        const auto sent = co_await client.ReviewPositionActionAsync(requestId, action == u"APPROVE", note);
        const QString status = sent.Ok() ? sent.Value()[u"status"].String() : QString();
        co_return co_await MoneyDecisionToldAsync(client, item, requestId, action, sent, status, false);
    }
    const auto sent = co_await client.FundsRequestActionAsync(requestId, action, note);
    const QString status = sent.Ok() ? sent.Value().second : QString();
    co_return co_await MoneyDecisionToldAsync(client, item, requestId, action, sent, status, sent.Ok() && sent.Value().first);
}

QCoro::Task<MoneyRun> MoneyDecisionSettledAsync(BackOfficeClient& client, MoneyOnce& once, MoneyItem item, QString key, QString requestId,
                                                QString action, QString note) {
    // A decision whose answer was lost is read first; so is every decision while the holds could not be read in full
    // (one of this staff member's may be lost among them): only an item still waiting is decided.
    if (once.Undecided.contains(key) || once.ReadFirst()) {
        const QString asked = once.Undecided.value(key, action);
        const auto seen = co_await MoneySeeItemAsync(client, item, requestId);
        if (!seen)
            co_return MoneyNothingSent(once, key, MoneyRun{MoneyRun::Kind::Unknown, {}, MoneyDecisions::StillChecking, {}});
        // Gone from a list of waiting items without saying how: it stays unsettled, and nothing is sent again.
        if (seen->Status == MoneyDecidedUnseen)
            co_return *MoneyItemTold(asked, *seen);
        once.SettleDecision(key);
        if (auto told = MoneyItemTold(asked, *seen)) {
            if (asked != action && told->Outcome == MoneyRun::Kind::Done)
                co_return MoneyRun{MoneyRun::Kind::Refused, told->Status, MoneyDecisions::EarlierWentThrough, {}};
            co_return *told;
        }
        // Still open: the lost decision was not carried out, and this press may send.
    }
    // Held from the moment it leaves; a decision told by the answer or by the item is settled.
    once.KeepDecision(key, action);
    const MoneyRun run = co_await MoneyDecisionSentAsync(client, item, requestId, action, note);
    if (run.Outcome != MoneyRun::Kind::Unknown)
        once.SettleDecision(key);
    co_return run;
}

// One decision or review behind the guard of its item: a double click is one press; an item whose last decision
// is unknown is read before anything is sent again; a lost answer is settled by reading the item, never by sending
// again; an item someone else decided first is told so.
QCoro::Task<MoneyRun> MoneyDecideOnceAsync(BackOfficeClient& client, MoneyOnce& once, MoneyItem item, QString requestId, QString action,
                                           QString note) {
    static const QString kinds[] = {QStringLiteral("DECISION"), QStringLiteral("REVIEW"), QStringLiteral("POSITION_REVIEW"),
                                    QStringLiteral("PAYOUT_REVIEW")};
    const QString key = kinds[int(item)] + u'\n' + requestId;
    MoneyPress press;
    press.Kind = key;
    press.AccountId = requestId;
    press.Note = action;
    co_return co_await MoneyOnceAsync(client, once, key, std::move(press), [&](const MoneyPress&) {
        return MoneyDecisionSettledAsync(client, once, item, key, requestId, action, note);
    });
}

}  // namespace

QString MoneyDecisions::BookedAgain(int changes, const core::ExactDecimal& amount, const QString& note) {
    static const char* const words[] = {"no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
    const QString count = changes >= 0 && changes <= 10 ? QString::fromLatin1(words[changes]) : QString::number(changes);
    return QStringLiteral("Booked again: the account now shows %1 changes of %2 \"%3\"").arg(count, amount.ToText(), note);
}

QCoro::Task<MoneyRun> MoneyDecisions::AdjustAsync(BackOfficeClient& client, MoneyOnce& once, QString accountId, QString kind,
                                                  QString amount, QString currency, QString note) {
    const bool credit = kind == Credit;
    const StaffAmount::Checked checked = StaffAmount::Check(amount, currency, credit ? u"0.##" : u"0.00");
    if (!checked.Ok())
        co_return MoneyRun{MoneyRun::Kind::Refused, {}, checked.Error};
    MoneyPress press;
    press.Kind = credit ? Credit : Adjustment;
    press.AccountId = accountId;
    press.AccountNumber = accountId;
    press.Amount = *core::ExactDecimal::Parse(checked.Text);
    press.Text = amount;
    press.Currency = currency;
    press.Note = note;
    co_return co_await MoneyPressAsync(client, once, std::move(press));
}

QCoro::Task<MoneyRun> MoneyDecisions::RecordFundsAsync(BackOfficeClient& client, MoneyOnce& once, QString accountId, QString accountNumber,
                                                       StaffFundsRequest request) {
    // What the client refuses before sending is refused here the same way, with nothing read.
    if (auto refusal = ClientAnswers::StaffFundsRefusal(request))
        co_return MoneyRun{MoneyRun::Kind::Refused, {}, refusal->Message};
    MoneyPress press;
    press.Kind = request.Type;
    press.AccountId = accountId;
    press.AccountNumber = accountNumber;
    press.Amount = request.Amount;
    press.Currency = request.Currency;
    press.Note = request.Note;
    press.Funds = std::move(request);
    co_return co_await MoneyPressAsync(client, once, std::move(press));
}

QCoro::Task<MoneyRun> MoneyDecisions::DecideAsync(BackOfficeClient& client, MoneyOnce& once, QString requestId, QString action,
                                                  QString note) {
    co_return co_await MoneyDecideOnceAsync(client, once, MoneyItem::Funds, std::move(requestId), std::move(action), std::move(note));
}

QCoro::Task<MoneyRun> MoneyDecisions::ReviewAsync(BackOfficeClient& client, MoneyOnce& once, QString requestId, bool approve, QString note) {
    co_return co_await MoneyDecideOnceAsync(client, once, MoneyItem::Balance, std::move(requestId),
                                            approve ? QStringLiteral("APPROVE") : QStringLiteral("REJECT"), std::move(note));
}

QCoro::Task<MoneyRun> MoneyDecisions::ReviewIbPayoutAsync(BackOfficeClient& client, MoneyOnce& once, QString requestId, bool approve) {
    co_return co_await MoneyDecideOnceAsync(client, once, MoneyItem::Payout, std::move(requestId),
                                            approve ? QStringLiteral("APPROVE") : QStringLiteral("REJECT"), QString());
}

QCoro::Task<MoneyRun> MoneyDecisions::ReviewPositionActionAsync(BackOfficeClient& client, MoneyOnce& once, QString requestId, bool approve,
                                                                QString note) {
    co_return co_await MoneyDecideOnceAsync(client, once, MoneyItem::Position, std::move(requestId),
                                            approve ? QStringLiteral("APPROVE") : QStringLiteral("REJECT"), std::move(note));
}

QCoro::Task<MoneyRun> MoneyDecisions::TransferAsync(BackOfficeClient& client, MoneyOnce& once, QString fromAccountId,
                                                    QString fromAccountNumber, QString toAccountId, QString amount, QString currency,
                                                    QString note) {
    const QString text = TransferRules::AmountText(amount, currency);
    if (text.isEmpty())
        co_return MoneyRun{MoneyRun::Kind::Refused, {},
                           StaffFundsForm::TryAmount(amount) ? StaffAmount::TooManyDecimals(currency) : QStringLiteral("Amount must be greater than 0.")};
    MoneyPress press;
    press.Kind = Transfer;
    press.AccountId = fromAccountId;
    press.AccountNumber = fromAccountNumber;
    press.ToAccountId = toAccountId;
    press.Amount = *core::ExactDecimal::Parse(text);
    press.Text = text;
    press.Currency = currency;
    press.Note = note;
    co_return co_await MoneyPressAsync(client, once, std::move(press));
}

}  // namespace ondel::backoffice
