/*
 * Turns the held money presses into JSON text and back, and loads and saves them through
 * SafeJsonFile. The writers and readers below mirror each other field by field: Save goes through
 * ToJson, Load through Parse. A reader gives none as soon as one required field is missing or of
 * the wrong kind, and Parse passes that on, so one bad entry makes the whole text unreadable. A
 * field added on one side therefore has to be added on the other.
 */
#include "shared/backoffice/money/HeldMoney.h"

#include "shared/io/Json.h"
#include "shared/io/JsonWriter.h"
#include "shared/trading/smartrules/SmartRulesFiles.h"

#include <QCryptographicHash>
#include <QDir>

namespace ondel::backoffice {

using io::JsonElement;
using io::JsonWriter;

namespace {

// None means missing or not text, which keeps it apart from a field that is there but empty. With
// mayBeEmpty false an empty text is refused as well.
std::optional<QString> HeldMoneyText(const JsonElement& e, QStringView name, bool mayBeEmpty = true) {
    const JsonElement v = e.Get(name);
    if (!v.IsString() || (!mayBeEmpty && v.String().isEmpty()))
        return std::nullopt;
    return v.String();
}

// Amounts travel as text and not as JSON numbers, so no floating-point step can change a digit; an
// amount written as a bare number is refused.
std::optional<core::ExactDecimal> HeldMoneyAmount(const JsonElement& e, QStringView name) {
    const auto text = HeldMoneyText(e, name, false);
    return text ? core::ExactDecimal::ParseExact(*text) : std::nullopt;
}

// Writes every field even when it is empty, because HeldPressFrom requires each one to be present.
void WriteHeldPress(JsonWriter& w, const MoneyPress& p) {
    w.BeginObject();
    w.Key("kind").String(p.Kind);
    w.Key("accountId").String(p.AccountId);
    w.Key("accountNumber").String(p.AccountNumber);
    w.Key("toAccountId").String(p.ToAccountId);
    w.Key("amount").String(p.Amount.ToText());
    w.Key("text").String(p.Text);
    w.Key("currency").String(p.Currency);
    w.Key("note").String(p.Note);
    const StaffFundsRequest& f = p.Funds;
    w.Key("funds").BeginObject();
    w.Key("type").String(f.Type);
    w.Key("amount").String(f.Amount.ToText());
    w.Key("paymentMethodId").String(f.PaymentMethodId);
    w.Key("reference").String(f.Reference);
    w.Key("note").String(f.Note);
    w.Key("idempotencyKey").String(f.IdempotencyKey);
    w.Key("currency").String(f.Currency);
    w.EndObject();
    w.EndObject();
}

std::optional<MoneyPress> HeldPressFrom(const JsonElement& e) {
    if (!e.IsObject() || !e.Get(u"funds").IsObject())
        return std::nullopt;
    const JsonElement f = e.Get(u"funds");
    const auto kind = HeldMoneyText(e, u"kind", false), account = HeldMoneyText(e, u"accountId", false),
               number = HeldMoneyText(e, u"accountNumber"), to = HeldMoneyText(e, u"toAccountId"), text = HeldMoneyText(e, u"text"),
               currency = HeldMoneyText(e, u"currency"), note = HeldMoneyText(e, u"note");
    const auto fundsType = HeldMoneyText(f, u"type"), method = HeldMoneyText(f, u"paymentMethodId"), reference = HeldMoneyText(f, u"reference"),
               fundsNote = HeldMoneyText(f, u"note"), key = HeldMoneyText(f, u"idempotencyKey"), fundsCurrency = HeldMoneyText(f, u"currency");
    const auto amount = HeldMoneyAmount(e, u"amount"), fundsAmount = HeldMoneyAmount(f, u"amount");
    // An empty note or account number passes, but an empty kind or account id was already turned
    // into none above. Nothing is filled in with a default: a press read back with a guessed part
    // would no longer be the press that was sent.
    if (!kind || !account || !number || !to || !text || !currency || !note || !fundsType || !method || !reference || !fundsNote || !key
        || !fundsCurrency || !amount || !fundsAmount)
        return std::nullopt;
    MoneyPress p;
    p.Kind = *kind;
    p.AccountId = *account;
    p.AccountNumber = *number;
    p.ToAccountId = *to;
    p.Amount = *amount;
    p.Text = *text;
    p.Currency = *currency;
    p.Note = *note;
    // The values go in by position and six of the seven are text, so a swapped pair would still
    // compile.
    p.Funds = StaffFundsRequest{*fundsType, *fundsAmount, *method, *reference, *fundsNote, *key, *fundsCurrency};
    return p;
}

void WriteHeldSeen(JsonWriter& w, const MoneySeen& seen) {
    w.BeginObject().Key("booked").Int(seen.Booked).Key("line").String(seen.Line).Key("audit");
    // The key "audit" is already written, so exactly one value has to follow here. No audit is
    // written as null, which HeldSeenFrom reads back as none and so keeps apart from an empty
    // text.
    if (seen.Audit)
        w.String(*seen.Audit);
    else
        w.Null();
    w.Key("rows").BeginArray();
    // In id order, so that the same holds always write the same text.
    QStringList ids = seen.Rows.keys();
    ids.sort();
    for (const QString& id : ids) {
        const MoneySeen::Row& row = seen.Rows[id];
        w.BeginObject().Key("id").String(id).Key("status").String(row.Status).Key("mine").Bool(row.Mine).EndObject();
    }
    w.EndArray().EndObject();
}

std::optional<MoneySeen> HeldSeenFrom(const JsonElement& e) {
    if (!e.IsObject() || !e.Get(u"rows").IsArray())
        return std::nullopt;
    const auto booked = e.Get(u"booked").Int64();
    const auto line = HeldMoneyText(e, u"line");
    const JsonElement audit = e.Get(u"audit");
    // The range is checked on the 64-bit value before it is narrowed to int below: 1,000,000
    // passes, 1,000,001 or -1 makes the whole record none.
    if (!booked || *booked < 0 || *booked > 1'000'000 || !line || !(audit.IsString() || audit.IsNull()))
        return std::nullopt;
    MoneySeen seen;
    seen.Booked = int(*booked);
    seen.Line = *line;
    if (audit.IsString())
        seen.Audit = audit.String();
    const JsonElement rows = e.Get(u"rows");
    for (int i = 0; i < rows.Size(); ++i) {
        const JsonElement r = rows.At(i);
        const auto id = r.IsObject() ? HeldMoneyText(r, u"id", false) : std::nullopt;
        const auto status = r.IsObject() ? HeldMoneyText(r, u"status") : std::nullopt;
        const auto mine = r.Get(u"mine").Bool();
        // One bad row refuses the whole record, since a shortened list would look like a state the
        // server never showed.
        if (!id || !status || !mine)
            return std::nullopt;
        // If an id comes twice the later row replaces the earlier one, unlike a repeated key in
        // Parse, which is refused.
        seen.Rows.insert(*id, {*status, *mine});
    }
    return seen;
}

// The keys in order, so that the same holds always write the same text.
template <typename V>
QStringList HeldKeys(const QHash<QString, V>& hash) {
    QStringList keys = hash.keys();
    keys.sort();
    return keys;
}

}  // namespace

// The e-mail is trimmed and lower-cased before both the readable part and the digest are made, so
// the same address typed with capitals or spaces leads to the same file. The digest part is the
// first 12 hex digits of the SHA-256. Changing any of these steps changes the path, and presses
// already held under the old one would not be found.
QString HeldMoney::PathFor(const QString& dataFolder, const QString& server, const QString& staffEmail) {
    const QString staff = staffEmail.trimmed().toLower();
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(staff.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
    return QDir::toNativeSeparators(dataFolder + u'/' + FolderName + u'/' + trading::SmartRulesFiles::Safe(server) + u'/'
                                    + trading::SmartRulesFiles::Safe(staff) + u'-' + digest + QStringLiteral(".json"));
}

QByteArray HeldMoney::ToJson(const HeldMoney& held) {
    JsonWriter w(JsonWriter::Layout::Indented);
    w.BeginObject().Key("readFirst").Bool(held.ReadFirst).Key("changes").BeginArray();
    for (const QString& key : HeldKeys(held.Changes)) {
        const MoneyLost& lost = held.Changes[key];
        // The writer is left waiting for the value of "press", so WriteHeldPress has to come
        // directly after it; "before" and WriteHeldSeen work the same way.
        w.BeginObject().Key("key").String(key).Key("press");
        WriteHeldPress(w, lost.Press);
        w.Key("before");
        WriteHeldSeen(w, lost.Before);
        w.Key("told").Bool(lost.Told);
        w.EndObject();
    }
    w.EndArray().Key("decisions").BeginArray();
    for (const QString& key : HeldKeys(held.Decisions))
        w.BeginObject().Key("key").String(key).Key("action").String(held.Decisions[key]).EndObject();
    w.EndArray().EndObject();
    return w.Take();
}

// Gives either everything in the text or none. All three top-level fields are required, so an
// empty object is refused, while two empty arrays with a readFirst flag are a valid record that
// holds nothing.
std::optional<HeldMoney> HeldMoney::Parse(QByteArrayView text) {
    const JsonElement root = io::ParseJson(text);
    const auto readFirst = root.Get(u"readFirst").Bool();
    if (!root.IsObject() || !readFirst || !root.Get(u"changes").IsArray() || !root.Get(u"decisions").IsArray())
        return std::nullopt;
    HeldMoney held;
    held.ReadFirst = *readFirst;
    const JsonElement changes = root.Get(u"changes"), decisions = root.Get(u"decisions");
    for (int i = 0; i < changes.Size(); ++i) {
        const JsonElement e = changes.At(i);
        const auto key = e.IsObject() ? HeldMoneyText(e, u"key", false) : std::nullopt;
        const auto press = HeldPressFrom(e.Get(u"press"));
        const auto before = HeldSeenFrom(e.Get(u"before"));
        const auto told = e.Get(u"told").Bool();
        // A repeated key is refused, because the hash could keep only one of the two presses and
        // the other would be lost without a word.
        if (!key || !press || !before || !told || held.Changes.contains(*key))
            return std::nullopt;
        held.Changes.insert(*key, MoneyLost{*press, *before, *told});
    }
    for (int i = 0; i < decisions.Size(); ++i) {
        const JsonElement e = decisions.At(i);
        const auto key = e.IsObject() ? HeldMoneyText(e, u"key", false) : std::nullopt;
        const auto action = e.IsObject() ? HeldMoneyText(e, u"action", false) : std::nullopt;
        if (!key || !action || held.Decisions.contains(*key))
            return std::nullopt;
        held.Decisions.insert(*key, *action);
    }
    return held;
}

io::SafeJsonFile::LoadResult<HeldMoney> HeldMoney::Load(const QString& path) {
    auto result = io::SafeJsonFile::Load<HeldMoney>(path, [](const QString& text) { return Parse(text.toUtf8()); });
    // No value and no problem means there was no file, which becomes an empty record. With a
    // problem set the value stays none, so the caller can tell "nothing held" from "could not be
    // read".
    if (!result.Value && result.Problem.isEmpty())
        result.Value = HeldMoney{};
    // This overrides the flag stored in the backup, even where that says false.
    if (result.Value && result.From == io::SafeJsonFile::Source::Backup)
        result.Value->ReadFirst = true;
    return result;
}

io::SafeJsonFile::SaveResult HeldMoney::Save(const QString& path, const HeldMoney& held) {
    return io::SafeJsonFile::Save(path, QString::fromUtf8(ToJson(held)), true);
}

}  // namespace ondel::backoffice
