/*
 * Turns server answers and audit entries into the short messages the desk reads. Slippage-cap
 * replies and bulk closes are read from JSON, with missing or mistyped fields handled on the way,
 * and become a text paired with a flag for a good or bad outcome. Bulk closing works in two
 * stages: the body is parsed into counts and failures, then a long or a short message is made from
 * that result. The remaining helpers classify audit actions, shorten labels and format counts and
 * times. Unrecognised labels are passed through, while an unknown audit action gets an empty kind.
 */
#include "shared/backoffice/dealing/DeskAnswers.h"

#include "shared/api/records/JsonExt.h"
#include "shared/backoffice/framework/DashboardTexts.h"
#include "shared/backoffice/hedging/CoverageBook.h"
#include "shared/core/Decimal.h"
#include "shared/trading/positions/ResultLine.h"

#include <QStringList>

#include <climits>

namespace ondel::backoffice {

namespace {

const QString DeskDot = QStringLiteral(" \u00B7 ");

QString DeskGrouped(int n) { return core::Decimal::Format(double(n), u"#,##0"); }

}  // namespace

// Accepts a number sent as text or as a JSON number. Text is returned untouched, a number is
// written with up to eight decimals, and a field of another type gives an empty string.
QString SlippageCapAnswer::Num(const io::JsonElement& o, QStringView name) {
    if (!o.IsObject())
        return {};
    const io::JsonElement v = o.Get(name);
    if (v.IsString())
        return v.String();
    if (v.IsNumber())
        return core::Decimal::Format(v.Double().value_or(0), u"0.########");
    return {};
}

// Recognises the two ways the slippage cap can answer and returns nothing for other replies,
// leaving those to the caller. The flag is true for a requote, which arrives as a success, and
// false for a refusal, which arrives as status 409.
std::optional<std::pair<QString, bool>> SlippageCapAnswer::Of(bool ok, int status, const std::optional<io::JsonElement>& value,
                                                              const QByteArray& errorBody) {
    if (ok) {
        // Both status and reason must match, since a requote can have another reason and then must
        // not be blamed on the cap.
        if (value && value->IsObject() && BookJson::GetStringOrLocal(*value, u"status") == u"REQUOTED" &&
            BookJson::GetStringOrLocal(*value, u"reason") == u"SLIPPAGE_CAP")
            return std::pair{QStringLiteral("Requoted at ") + Num(*value, u"requotedPrice") +
                                 QStringLiteral(": the price moved past the slippage cap"),
                             true};
        return std::nullopt;
    }
    if (status != 409 || errorBody.isEmpty())
        return std::nullopt;
    const io::JsonDocument doc = io::JsonDocument::Parse(errorBody);
    const io::JsonElement root = doc.Root();
    // The type is tested before the text is read, so a body that is not an object, or whose code
    // is not a string, ends here without a message.
    if (!root.IsObject() || !root.Get(u"code").IsString() || root.Get(u"code").String() != u"SLIPPAGE_CAP")
        return std::nullopt;
    return std::pair{QStringLiteral("Refused: moved ") + Num(root, u"adversePoints") + QStringLiteral(" points, cap ") + Num(root, u"capPoints"),
                     false};
}

// Gives no note for a complete list. The cap is the row limit, or the number of rows shown if no
// limit is known. A limit of 5000 and a total of 12500 read "FIRST 5,000 OF 12,500" before the
// noun; without a total the note ends in ONLY and the advice.
QString ListCap::Note(bool truncated, std::optional<int> totalCount, std::optional<int> rowLimit, int shown, const QString& noun) {
    if (!truncated)
        return {};
    const QString cap = DeskGrouped(rowLimit.value_or(shown));
    if (totalCount)
        return QStringLiteral("FIRST ") + cap + QStringLiteral(" OF ") + DeskGrouped(*totalCount) + u' ' + noun + QStringLiteral(" \u00B7 NARROW THE RANGE");
    return QStringLiteral("FIRST ") + cap + u' ' + noun + QStringLiteral(" ONLY \u00B7 NARROW THE RANGE");
}

// A body that is not an object gives a default result. An entry counts as closed only if it says
// so: when "closed" is missing, it is recorded as a failure with its position id and error.
BulkCloseResult BulkCloseResult::Parse(const io::JsonElement& body) {
    BulkCloseResult r;
    if (!body.IsObject())
        return r;
    const io::JsonElement results = body.Get(u"results");
    if (results.IsArray())
        for (const io::JsonElement& e : results.Items())
            if (!api::JsonExt::GetBoolOr(e, u"closed", false))
                r.Failures.append({api::JsonExt::GetStringOr(e, u"positionId", QString()), api::JsonExt::GetStringOr(e, u"error", QString())});
    r.Requested = api::JsonExt::GetIntOr(body, u"requested", 0);
    r.Successful = api::JsonExt::GetIntOr(body, u"successful", 0);
    // Takes the larger of the reported and the listed failures, so a low or missing "failed" field
    // can't hide entries recorded above.
    r.Failed = std::max(api::JsonExt::GetIntOr(body, u"failed", 0), int(r.Failures.size()));
    return r;
}

// Takes the worst of three counts: reported failures, listed failures and requests without a
// success. With 10 requested, 7 successful and 1 failed, it returns 3, so positions the server
// never mentioned still count as not closed.
int BulkCloseResult::NotClosed() const {
    // The subtraction is done in 64 bits so that extreme counts can't overflow. More successes
    // than requests clamp to 0, and the upper bound keeps the value within int.
    const qint64 unreported = std::clamp<qint64>(qint64(Requested) - Successful, 0, INT_MAX);
    return int(std::max<qint64>({qint64(Failed), qint64(Failures.size()), unreported}));
}

// The flag is true when nothing was left open. "No open positions" needs both no request and no
// failure, so failures reported with a zero request still reach the warning.
std::pair<QString, bool> BulkCloseResult::Message(const QString& accountNumber, const Label& label) const {
    if (Requested <= 0 && NotClosed() == 0)
        return {accountNumber + QStringLiteral(" \u00B7 no open positions to close"), true};
    const int notClosed = NotClosed();
    if (notClosed == 0)
        return {accountNumber + DeskDot + QString::number(Successful) + QStringLiteral(" of ") + QString::number(Requested) +
                    QStringLiteral(" positions closed"),
                true};
    QString text = accountNumber + DeskDot + QString::number(Successful) + QStringLiteral(" of ") + QString::number(Requested) +
                   QStringLiteral(" closed, ") + QString::number(notClosed) + QStringLiteral(" NOT closed");
    if (!Failures.isEmpty()) {
        QStringList named;
        // Names at most three failures, through the label function if one is set and by raw id if
        // not. Five failures show three and then "(+2 more)".
        for (qsizetype i = 0; i < Failures.size() && i < 3; ++i)
            named << (label ? label(Failures[i].first) : Failures[i].first) + QStringLiteral(": ") +
                         (Failures[i].second.isEmpty() ? QStringLiteral("not closed") : Failures[i].second);
        text += DeskDot + named.join(QStringLiteral("; "));
        if (Failures.size() > 3)
            text += QStringLiteral(" (+") + QString::number(Failures.size() - 3) + QStringLiteral(" more)");
    }
    return {text, false};
}

// Same outcome rules as Message, but with the counts first and the reasons on lines of their own
// below the account number.
std::pair<QString, bool> BulkCloseResult::ShortMessage(const QString& accountNumber, const Label& label) const {
    if (Requested <= 0 && NotClosed() == 0)
        return {QStringLiteral("Close all: nothing open on ") + accountNumber, true};
    const int notClosed = NotClosed();
    QString text = trading::ResultLine::Counts(QStringLiteral("Close all"), Successful, QStringLiteral("closed"), notClosed, QStringLiteral("failed"));
    if (!Failures.isEmpty()) {
        QList<std::pair<QString, QString>> why;
        // The pair is turned round here: Failures holds id then error, while this list holds the
        // reason first and the label second.
        for (const auto& [id, error] : Failures)
            why.append({error.isEmpty() ? QStringLiteral("not closed") : error, label ? label(id) : id});
        text += u'\n' + accountNumber + u'\n' + trading::ResultLine::WhyWithLabels(why, 3);
    }
    return {text, notClosed == 0};
}

// The action code decides whenever there is one; the label is consulted only if the code is empty.
// Codes are matched with case, labels without.
bool DealingAudit::IsDeskDecision(const QString& action, const QString& actionLabel) {
    if (!action.isEmpty())
        return action.startsWith(QLatin1String("DEALING_")) || action == u"PENDING_ORDER_QUEUED_FOR_DEALING";
    return actionLabel.startsWith(QLatin1String("dealing"), Qt::CaseInsensitive);
}

// Matches whole codes only. A DEALING_ code missing from this table still counts as a desk
// decision above, but gets an empty kind here.
QString DealingAudit::Kind(const QString& action) {
    static const QList<std::pair<QString, QString>> kinds{{"PENDING_ORDER_QUEUED_FOR_DEALING", "QUEUED"},
                                                          {"DEALING_ORDER_ACCEPTED", "ACCEPT"},
                                                          {"DEALING_ORDER_REJECTED", "REJECT"},
                                                          {"DEALING_ORDER_REQUOTED", "REQUOTE"},
                                                          {"DEALING_ORDER_REQUOTE_ACCEPTED", "RQ ACCEPT"},
                                                          {"DEALING_ORDER_REQUOTE_REJECTED", "RQ REJECT"},
                                                          {"DEALING_ORDER_AUTO_ACCEPTED", "AUTO ACC"},
                                                          {"DEALING_ORDER_AUTO_REJECTED", "AUTO REJ"},
                                                          {"DEALING_MODE_TOGGLED", "MODE"}};
    for (const auto& [a, kind] : kinds)
        if (a == action)
            return kind;
    return {};
}

// Keeps a counter to three characters at most for counts of zero or more: 99 stays "99" and 100
// becomes "99+".
QString Bo1097Words::Count(int n) { return n >= 100 ? QStringLiteral("99+") : QString::number(n); }

// Converts to UTC before formatting, so the suffix is right even if a local time is passed in.
QString Bo1097Words::Updated(const QDateTime& utc) {
    return QStringLiteral("Updated ") + utc.toUTC().toString(QStringLiteral("HH:mm")) + QStringLiteral(" UTC");
}

// An empty range, "1d" and "today" all mean today, in any case. The caller picks singular or
// plural through one, because count is already text: "7d" and "12" give "Closed in 7d: 12 client
// trades".
QString Bo1097Words::Closed(const QString& range, const QString& count, bool one) {
    const bool today = range.isEmpty() || range.compare(QLatin1String("1d"), Qt::CaseInsensitive) == 0 ||
                       range.compare(QLatin1String("today"), Qt::CaseInsensitive) == 0;
    return (today ? QStringLiteral("Closed today: ") : QStringLiteral("Closed in ") + range + QStringLiteral(": ")) + count +
           (one ? QStringLiteral(" client trade") : QStringLiteral(" client trades"));
}

// Compares letters and digits only, in lower case, so "POSITION_COVERAGE_BOOKED" and "Position
// coverage booked" match the same entry. A label without a match is returned in its original form,
// not as the stripped key.
QString Bo1097Words::ActivityLabel(const QString& label) {
    QString key;
    for (const QChar c : label)
        if (c.isLetterOrNumber())
            key += c.toLower();
    if (key == u"positioncoveragebooked")
        return QStringLiteral("Hedge opened");
    if (key == u"positioncoverageclosed")
        return QStringLiteral("Hedge closed");
    if (key == u"manualpositionopen")
        return QStringLiteral("Position opened by staff");
    return label;
}

// Empty and unreadable texts both give no value, so callers never receive an invalid QDateTime.
std::optional<QDateTime> ActivityTime::Parse(const QString& s) {
    if (s.isEmpty())
        return std::nullopt;
    const QDateTime at = DayLabels::ParseUtc(s);
    return at.isValid() ? std::optional<QDateTime>(at) : std::nullopt;
}

}  // namespace ondel::backoffice
