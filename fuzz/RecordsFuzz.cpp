// Feeds arbitrary bytes to the JSON reader and every server-record reader: none may crash, hang or leak.
#include "shared/api/records/AccountDetails.h"
#include "shared/api/records/AccountInfo.h"
#include "shared/api/records/AlertInfo.h"
#include "shared/api/records/AuditRow.h"
#include "shared/api/records/BulkModifyResult.h"
#include "shared/api/records/CalendarEvent.h"
#include "shared/api/records/CandleRow.h"
#include "shared/api/records/ExecutionFields.h"
#include "shared/api/records/HistoryRow.h"
#include "shared/api/records/JournalTime.h"
#include "shared/api/records/JsonBody.h"
#include "shared/api/records/JsonExt.h"
#include "shared/api/records/OrderInfo.h"
#include "shared/api/records/PeriodSummary.h"
#include "shared/api/records/PositionInfo.h"
#include "shared/api/records/SymbolInfo.h"
#include "shared/api/records/TransactionRow.h"
#include "shared/io/Json.h"
#include "ClientAnswersFuzz.h"
#include "FrameworkFuzz.h"
#include "BrokerAnswersFuzz.h"
#include "OpsAnswersFuzz.h"
#include "StaffAnswersFuzz.h"
#include "StatementsFuzz.h"
#include "StaffRecordsFuzzII.h"
#include "StaffRecordsFuzzI.h"

#include <cstddef>
#include <cstdint>

using namespace ondel;

namespace {

// Reads one element as every record type in turn, whatever it really is, so each reader must
// tolerate absent fields and wrong types. It runs for the root and again for nested items, and it
// includes the two staff record groups; the other groups see the root alone.
void ReadEveryRecord(const io::JsonElement& row) {
    (void)api::PositionInfo::FromJson(row).Describe(QStringLiteral("1.0"));
    const auto order = api::OrderInfo::FromJson(row);
    (void)order.TypeLabel();
    if (api::HistoryRow::IsPositionRow(row))
        (void)api::HistoryRow::FromJson(row).Reason();
    const api::HistoryRow history = api::HistoryRow::FromJson(row);
    // The one-walk reader keeps exactly the trade rows, read alike (a row with a NaN equals no row).
    api::HistoryRow trade;
    // ReadPositionRow fills the record passed to it and reports whether the row was a trade. When
    // it says no, the contents of trade are not looked at.
    const bool kept = api::HistoryRow::ReadPositionRow(row, trade);
    // The trap stops the process, so the fuzzer saves the input. It fires if the two readers
    // disagree on whether this is a trade, or if both accept it but the records differ. The
    // self-comparison is false when a field is NaN, which skips the second test.
    if (kept != api::HistoryRow::IsPositionRow(row) || (kept && history == history && trade != history))
        __builtin_trap();
    (void)api::HistoryClose::ListFromJson(row);
    (void)api::TransactionRow::FromJson(row).Label();
    (void)api::AlertInfo::FromJson(row);
    (void)api::CalendarEvent::FromJson(row);
    (void)api::AuditRow::FromJson(row);
    if (const auto candle = api::CandleRow::FromJson(row))
        (void)candle->BucketStartMs;
    const auto account = api::AccountInfo::FromJson(row);
    (void)account.Credit();
    (void)account.TradingState();
    (void)account.TradingRestriction();
    (void)api::AccountDetails::Rows(row, QString(), QStringLiteral("Demo"));
    for (const auto& linked : api::LinkedAccount::ListFromJson(row))
        (void)linked.Label();
    (void)api::SymbolInfo::FromJson(row);
    io::JsonElement rows, fx;
    (void)api::PricesResponse::TrySplit(row, rows, fx);
    (void)api::PeriodSummary::FromJson(row);
    (void)api::SummaryTotal::FromJson(row);
    (void)api::TradePeriods::Parse(row);
    (void)api::BulkModifyResult::FromJson(row);
    (void)api::ExecutionFields::Of(row, u"openExecution");
    // Each name listed by the map is looked up again in that map, so iteration and lookup both run
    // on the same entries.
    if (const auto execution = api::ExecutionFields::ListOfValue(row.Get(u"openExecution").View()))
        for (const api::ExecutionMap::Entry entry : *execution)
            (void)execution->value(entry.Name);
    (void)api::JournalTime::FromServer(api::JsonExt::GetStringOr(row, u"at", QString()),
                                       api::JsonExt::GetStringOr(row, u"time", QString()), QDateTime::currentDateTimeUtc());
    (void)api::JsonBody::Serialize(row);
    fuzz::ReadStaffRecordsII(row);
    fuzz::ReadStaffRecordsI(row);
}

}  // namespace

// libFuzzer finds this function by its unmangled C name and calls it many times in one process, so
// an input must leave nothing behind that affects the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The view copies nothing and the buffer belongs to the fuzzer; readers that need a QByteArray
    // get their own copy through toByteArray.
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));
    // The parse result is not checked: malformed input still goes on with whatever Root returns,
    // so the readers have to accept that as well. The document stays in scope until they have
    // finished.
    const io::JsonDocument doc = io::JsonDocument::Parse(text);
    const io::JsonElement root = doc.Root();
    (void)root.ToJson();
    ReadEveryRecord(root);
    fuzz::ReadStaffAnswers(root, text.toByteArray());
    fuzz::ReadOpsAnswers(root);
    fuzz::ReadClientAnswers(root);
    fuzz::ReadStatements(root);
    fuzz::ReadFrameworkAnswers(root);
    fuzz::ReadBrokerAnswers(root, text.toByteArray());
    // Answers are lists as often as single rows: read every item too.
    for (const io::JsonElement& item : root.Items())
        ReadEveryRecord(item);
    // Lists wrapped in an object are read too: {"rows":[a,b]} sends a and b through the record
    // readers. The walk goes no deeper than this.
    for (const auto& [name, value] : root.Members())
        for (const io::JsonElement& item : value.Items())
            ReadEveryRecord(item);
    // The lenient mode the settings readers use.
    (void)io::JsonDocument::Parse(text, io::JsonParseOptions{true, true});
    return 0;
}
