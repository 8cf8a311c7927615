/*
 * Serves the staff routes that read and edit the symbol list, which BrokerConfig holds as one JSON
 * text per symbol. The list is filled from the price feed's symbols on first use, and handlers
 * find an entry by position through SymbolIndex, which does that filling too. An edit parses the
 * entry, checks the request against the fields that entry carries, and merges the accepted members
 * back into its text. Trading hours live apart, in a map keyed by broker symbol id, and come from
 * the feed's own windows until a list is stored for the symbol. Handlers check a request before
 * they write, so a refused one leaves symbols and hours as they were.
 */
#include "BrokerConfig.h"

#include "shared/io/JsonWriter.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>

using Method = QHttpServerRequest::Method;
using ondel::io::JsonElement;
using ondel::io::JsonWriter;

// The broker's symbol catalogue: settings, additions, bulk changes, display order, trading sessions, hours
// presets and the CSV import. Symbols reported with the extended contract fields, or with a slippage cap,
// take those keys; the others refuse them, as a server without those settings would.
namespace {

// A full export of the most rows an import takes (2,000, every column filled) is about 1 MiB; anything far above
// it is no symbol list.
constexpr qsizetype ImportCap = 4 * 1024 * 1024;

// symbolId has to stay first: the bulk route takes this list and drops its first entry so that an
// id cannot be set on many symbols at once.
const QList<ConfigField> SymbolBaseFields{
    {"symbolId", ConfigKind::Text},        {"spreadMarkup", ConfigKind::Decimal},     {"minLot", ConfigKind::Decimal},
    {"maxLot", ConfigKind::Decimal},       {"lotStep", ConfigKind::Decimal},          {"swapLong", ConfigKind::Decimal},
    {"swapShort", ConfigKind::Decimal},    {"enabled", ConfigKind::Flag},             {"commissionPerLot", ConfigKind::Decimal},
    {"maxExposure", ConfigKind::DecimalOrNull}, {"tradingMode", ConfigKind::Text},    {"hedgedMarginPct", ConfigKind::Decimal},
    {"confirmBelowFloor", ConfigKind::Flag}, {"stopLevel", ConfigKind::WholeOrNull}};
// Accepted by the single-symbol PATCH only when the entry already has this key, so it is kept out
// of the base list.
const ConfigField SymbolSlippageField{"maxSlippagePoints", ConfigKind::DecimalOrNull};
// These go together: the PATCH route accepts the whole group when an entry has the displayOrder
// key, and none of it otherwise. Writing displayOrder into an entry therefore also opens the other
// fields for it.
const QList<ConfigField> SymbolExtendedFields{
    {"tickSize", ConfigKind::DecimalOrNull},      {"tickValue", ConfigKind::DecimalOrNull},   {"marginCurrency", ConfigKind::TextOrNull},
    {"profitCurrency", ConfigKind::TextOrNull},   {"executionMode", ConfigKind::TextOrNull},  {"fillPolicy", ConfigKind::TextOrNull},
    {"swapType", ConfigKind::TextOrNull},         {"tripleSwapDay", ConfigKind::DayOrNull},   {"freezeLevel", ConfigKind::WholeOrNull},
    {"marginInitial", ConfigKind::DecimalOrNull}, {"marginMaintenance", ConfigKind::DecimalOrNull},
    {"description", ConfigKind::TextOrNull},      {"displayOrder", ConfigKind::WholeOrNull}};

// Inverse of SymbolMinute: 810 gives "13:30", and 1440, the end of a day, gives "24:00" rather
// than wrapping to "00:00".
QString SymbolTime(int minute) { return QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0')); }

// Builds one entry from a feed symbol. Prices, lots and swaps are written as strings, the form the
// decimal settings have elsewhere in the entry, while digits, stopLevel and the counts are
// numbers. The index does not come from the symbol itself: it picks the optional groups below, and
// a caller that wants neither passes one above 2.
QByteArray SymbolSeedJson(const SymbolSpec& s, int index) {
    JsonWriter w;
    w.BeginObject().Key("symbolId").String(s.Id).Key("brokerSymbolId").String(QStringLiteral("bs-") + s.Id);
    w.Key("symbolName").String(s.Name).Key("category").String(s.Category).Key("digits").Int(s.Digits);
    w.Key("spreadMarkup").String("0").Key("minLot").String(QString::number(s.MinLot)).Key("maxLot").String(QString::number(s.MaxLot));
    w.Key("lotStep").String(QString::number(s.LotStep)).Key("swapLong").String("0").Key("swapShort").String("0");
    w.Key("enabled").Bool(true).Key("commissionPerLot").String("0").Key("maxExposure").Null().Key("tradingMode").String("FULL");
    w.Key("hedgedMarginPct").String("200").Key("confirmBelowFloor").Bool(false).Key("stopLevel").Int(s.StopLevel);
    // SymbolSessionsStore refreshes sessionCount only in entries that have the key, so writing it
    // here is what keeps the count current for seeded symbols.
    w.Key("sessionCount").Int(s.Sessions.size()).Key("added").Bool(true);
    // The first symbol has every setting, the second only the slippage cap, the third only the extended
    // contract fields, the rest neither: the four shapes a save must keep apart.
    if (index == 0 || index == 1)
        w.Key("maxSlippagePoints").String("30");
    if (index == 0 || index == 2) {
        // One unit of the last digit, in fixed notation so that small values do not turn into
        // exponents: 5 digits give "0.00001", 0 digits give "1".
        w.Key("tickSize").String(QString::number(std::pow(10.0, -s.Digits), 'f', s.Digits));
        w.Key("tickValue").String("1").Key("marginCurrency").String(s.Base).Key("profitCurrency").String(s.Quote);
        w.Key("executionMode").String("MARKET").Key("fillPolicy").String("IOC").Key("swapType").String("POINTS");
        w.Key("tripleSwapDay").Int(3).Key("freezeLevel").Int(0).Key("marginInitial").String("1").Key("marginMaintenance").String("1");
        // Positions count from 1 over the whole list, so the first symbol gets 1 and the third
        // gets 3; the second has no displayOrder key at all.
        w.Key("description").String(s.Name).Key("displayOrder").Int(index + 1);
    }
    w.EndObject();
    return w.Take();
}

// Fills the list only while it is empty, so repeated calls cost little and never overwrite edits.
// Code that reads config.Symbols directly has to call this, or SymbolIndex, first; otherwise it
// may see an empty list.
void SymbolSeed(Broker& broker, BrokerConfig& config) {
    if (!config.Symbols.isEmpty())
        return;
    int index = 0;
    // The feed's order becomes the catalogue order, and the running index decides which entries
    // get the optional settings.
    for (const SymbolSpec& s : broker.Prices->Symbols())
        config.Symbols.append(SymbolSeedJson(s, index++));
}

// The catalogue entry whose member equals the value; -1 when none.
int SymbolIndex(Broker& broker, const char* member, const QString& value) {
    // Parses entries one after another until one matches exactly, letter case included; the first
    // match wins. The result is a position, so it holds only until the list is reordered: look it
    // up again after a sort instead of keeping it.
    BrokerConfig& config = BrokerConfig::Of(broker);
    SymbolSeed(broker, config);
    for (int i = 0; i < config.Symbols.size(); ++i)
        if (ondel::io::ParseJson(config.Symbols[i])[member].String() == value)
            return i;
    return -1;
}

// The broker symbol id must belong to an entry: the position found below is used as an index
// without a test for -1, so callers look the id up first. A stored list wins even when it is
// empty, because the test is for the key and not for content.
QByteArray SymbolSessionsJson(Broker& broker, const QString& brokerSymbolId) {
    BrokerConfig& config = BrokerConfig::Of(broker);
    if (config.Sessions.contains(brokerSymbolId))
        return config.Sessions.value(brokerSymbolId);
    // Nothing is stored yet, so the windows come from the feed. The feed is asked by symbolName,
    // since it does not know the catalogue's broker ids.
    const JsonElement symbol = ondel::io::ParseJson(config.Symbols[SymbolIndex(broker, "brokerSymbolId", brokerSymbolId)]);
    const SymbolSpec* spec = broker.Prices->Find(symbol["symbolName"].String());
    JsonWriter w;
    w.BeginArray();
    int i = 0;
    // A symbol the feed does not know yields an empty array. Ids are numbered from 1 within the
    // symbol, as in "ses-x-1" and "ses-x-2" for symbol id x, so they repeat from call to call
    // while the feed's windows stay the same.
    for (const TradingWindowSpec& t : spec ? spec->Sessions : QList<TradingWindowSpec>{})
        w.BeginObject().Key("id").String(QStringLiteral("ses-%1-%2").arg(symbol["symbolId"].String()).arg(++i)).Key("kind").String("TRADE")
            .Key("dayOfWeek").Int(t.Day).Key("openTime").String(SymbolTime(t.OpenMinute)).Key("closeTime").String(SymbolTime(t.CloseMinute))
            .EndObject();
    w.EndArray();
    return w.Take();
}

// "HH:MM" from 00:00 to 24:00; the minute of the day, or -1.
int SymbolMinute(const JsonElement& v) {
    static const QRegularExpression hhmm(QStringLiteral("^([0-9]{2}):([0-9]{2})$"));
    const auto m = hhmm.match(v.String());
    if (!v.IsString() || !m.hasMatch())
        return -1;
    // Both captures are two digits, so the conversions cannot fail. "13:30" becomes 13 * 60 + 30 =
    // 810.
    const int minute = m.captured(1).toInt() * 60 + m.captured(2).toInt();
    // Both tests are needed. "23:60" adds up to 1440 and would pass as midnight without the check
    // on minutes, while "24:01" has valid minutes but gives 1441 and fails the upper bound.
    return m.captured(2).toInt() < 60 && minute <= 1440 ? minute : -1;
}

// A symbol file's rows with the line each begins on: quoted cells may hold commas, doubled quotes and line
// breaks, CR outside quotes is dropped, empty lines are skipped and a leading byte-order mark is ignored.
struct SymbolCsvRow {
    QStringList Cells;
    // Line in the text, counted from 1, not the row's index: skipped empty lines and line breaks
    // inside quotes make the two drift apart. The import reports it so that a row can be found in
    // an editor.
    int Line = 1;
};
// Walks the text once, one character at a time, with quoted as the only parsing mode. The flag
// unclosed is set at the very end; when it is true the last row has swallowed the rest of the
// text, so the caller must test it before using the rows.
QList<SymbolCsvRow> SymbolCsvRows(const QString& text, bool& unclosed) {
    QList<SymbolCsvRow> rows;
    QStringList cells;
    QString cell;
    // Tells a row with empty cells from an empty line: "," and a pair of quotes both set it and
    // give a row, while a bare line break leaves it false and gives none.
    bool touched = false;
    bool quoted = false;
    int line = 1;
    int rowLine = 1;
    // Closes the cell and then the row, and resets the state for the next one. It reads rowLine by
    // reference, so it has to run before rowLine moves on.
    const auto end = [&] {
        cells.append(cell);
        if (touched || std::any_of(cells.cbegin(), cells.cend(), [](const QString& c) { return !c.isEmpty(); }))
            rows.append({cells, rowLine});
        cells.clear();
        cell.clear();
        touched = false;
    };
    for (qsizetype i = text.startsWith(QChar(0xFEFF)) ? 1 : 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Has to be tested before the closing quote. Inside quotes a""b reads as a"b: one
            // quote is kept and the extra step skips its twin.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
                line += c == u'\n' ? 1 : 0;
            }
        } else if (c == u'"') {
            // A quote switches to quoted mode wherever it stands in the cell, so ab"c,d" is the
            // single cell abc,d.
            quoted = touched = true;
        } else if (c == u',') {
            cells.append(cell);
            cell.clear();
            touched = true;
        } else if (c == u'\n') {
            end();
            rowLine = ++line;
        } else if (c != u'\r') {
            cell += c;
            touched = true;
        }
    }
    // Takes in a last row that has no line break after it. After a final line break all three are
    // empty, so no extra row appears.
    if (touched || !cell.isEmpty() || !cells.isEmpty())
        end();
    unclosed = quoted;
    return rows;
}

// Problems with the file as a whole end the import with an error reply. Problems in a row are
// listed in that row's result and skip that row only, so the good rows of the same file are still
// applied. The reply is built the same way for a dry run and a real one.
Reply SymbolImport(Broker& broker, StaffCall& staff) {
    const QByteArray raw = staff.Http.Request.body();
    // Checked before the text is decoded and split, so an oversized body costs no parsing.
    if (raw.size() > ImportCap)
        return Reply::Error(413, "BODY_TOO_LARGE", QStringLiteral("A symbol file is at most %1 bytes").arg(ImportCap));
    // A prefix test, so that a charset parameter after the type is accepted.
    if (!staff.Http.Header("content-type").startsWith("text/csv"))
        return Reply::Error(415, "UNSUPPORTED_MEDIA_TYPE", "Send the file as text/csv");
    // Only the exact value 1 asks for a dry run; with any other value, or none, the import is
    // written.
    const bool dryRun = staff.Http.Query(QStringLiteral("dryRun")) == u"1";
    BrokerConfig& config = BrokerConfig::Of(broker);
    SymbolSeed(broker, config);
    bool unclosed = false;
    const QList<SymbolCsvRow> rows = SymbolCsvRows(QString::fromUtf8(raw), unclosed);
    if (unclosed)
        return StaffFieldError(QStringLiteral("file"), QStringLiteral("a quoted value is never closed"));
    // An empty file has no rows, and value(0) then gives a row without cells instead of failing;
    // the file is refused below for its missing symbolName column. Header names are trimmed but
    // must match in letter case.
    QStringList header = rows.value(0).Cells;
    for (QString& h : header)
        h = h.trimmed();
    const qsizetype nameColumn = header.indexOf(QStringLiteral("symbolName"));
    if (nameColumn < 0)
        return StaffFieldError(QStringLiteral("symbolName"), QStringLiteral("the file has no symbolName column"));
    // The header is not counted, so 2,001 parsed rows are the most that pass.
    if (rows.size() - 1 > 2000)
        return StaffFieldError(QStringLiteral("file"), QStringLiteral("at most 2000 rows"));
    static const QStringList decimals{"spreadMarkup", "commissionPerLot", "swapLong", "swapShort", "minLot", "maxLot", "lotStep"};
    static const QRegularExpression digitsText(QStringLiteral("^[0-9]{1,2}$"));
    // The dry run is the import on a copy: every row sees the rows before it, so both answer alike.
    QList<QByteArray> symbols = config.Symbols;
    QHash<QString, int> byName;
    // The positions stay valid through the loop because it only replaces entries in place or
    // appends them.
    for (int i = 0; i < symbols.size(); ++i)
        byName.insert(ondel::io::ParseJson(symbols[i])["symbolName"].String(), i);
    QHash<QString, int> firstLine;   // lower-cased name -> the line that named it first in this file
    JsonWriter w;
    w.BeginObject().Key("dryRun").Bool(dryRun).Key("rows").BeginArray();
    for (qsizetype n = 1; n < rows.size(); ++n) {
        const QStringList& cells = rows[n].Cells;
        // A row may be shorter than the header: value() gives an empty string past its end.
        const QString name = cells.value(nameColumn).trimmed();
        QStringList errors;
        QList<std::pair<QString, JsonElement>> changes;
        if (name.isEmpty())
            errors << QStringLiteral("symbolName: required");
        else if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format; }))
            errors << QStringLiteral("symbolName: no line breaks or control characters");
        // Symbol ids are the names in lower case: two names that differ only in case are one symbol.
        else if (const auto seen = firstLine.constFind(name.toLower()); seen != firstLine.cend())
            errors << QStringLiteral("symbolName: %1 is already on line %2 of this file").arg(name).arg(*seen);
        else
            firstLine.insert(name.toLower(), rows[n].Line);
        // Too many cells are an error, since an unquoted comma would shift values into the wrong
        // columns; too few just count as empty.
        if (cells.size() > header.size())
            errors << QStringLiteral("%1 cells, the header has %2").arg(cells.size()).arg(header.size());
        for (qsizetype c = 0; c < header.size(); ++c) {
            const QString cell = cells.value(c).trimmed();
            // An empty cell means no change, not an empty value: an existing symbol keeps its
            // setting and a new one gets the default. A file therefore cannot clear a setting.
            if (cell.isEmpty())
                continue;
            if (header[c] == u"digits") {
                // The pattern limits the text to two digits before it is converted, so toInt
                // cannot overflow. "07" is stored as the number 7, while "11" matches the pattern
                // and fails the range.
                if (digitsText.match(cell).hasMatch() && cell.toInt() <= 10)
                    changes.append({header[c], ondel::io::ParseJson(QByteArray::number(cell.toInt()))});
                else
                    errors << QStringLiteral("digits: a whole number from 0 to 10");
                continue;
            }
            // Columns outside the known ones are passed over without an error, so a file may carry
            // extra columns; symbolName passes here too, as it was read above.
            if (!decimals.contains(header[c]))
                continue;
            // Written through JsonWriter so that quotes and backslashes in the cell are escaped
            // and the parse always sees one JSON string. The decimal is stored with the text it
            // had in the file.
            const JsonElement value = ondel::io::ParseJson(JsonWriter().String(cell).Take());
            if (ConfigDecimalText(value))
                changes.append({header[c], value});
            else
                errors << header[c] + QStringLiteral(": a decimal");
        }
        const int i = byName.value(name, -1);
        QString action = QStringLiteral("create");
        if (i >= 0) {
            const JsonElement old = ondel::io::ParseJson(symbols[i]);
            // The written forms are compared, so "0.10" against a stored "0.1" counts as an
            // update. With no changes the test is true: a row that only names an existing symbol
            // is a skip.
            const bool same = std::all_of(changes.cbegin(), changes.cend(), [&old](const auto& m) { return old[m.first].ToJson() == m.second.ToJson(); });
            action = same ? QStringLiteral("skip") : QStringLiteral("update");
        }
        // A row with errors still reports the action it would have had, but nothing of it is
        // applied, not even its valid cells.
        if (errors.isEmpty() && action != u"skip") {
            if (i >= 0) {
                symbols[i] = ConfigMerge(symbols[i], changes);
            } else {
                // Defaults for a symbol the catalogue lacks, with the row's values merged over
                // them. It starts disabled, and without sessionCount, maxSlippagePoints or the
                // extended keys, so the PATCH route takes only the base fields for it.
                const QString id = name.toLower();
                JsonWriter s;
                s.BeginObject().Key("symbolId").String(id).Key("brokerSymbolId").String(QStringLiteral("bs-") + id).Key("symbolName").String(name);
                s.Key("category").String("Custom").Key("digits").Int(5).Key("spreadMarkup").String("0").Key("minLot").String("0.01");
                s.Key("maxLot").String("100").Key("lotStep").String("0.01").Key("swapLong").String("0").Key("swapShort").String("0");
                s.Key("enabled").Bool(false).Key("commissionPerLot").String("0").Key("maxExposure").Null().Key("tradingMode").String("FULL");
                s.Key("hedgedMarginPct").String("200").Key("confirmBelowFloor").Bool(false).Key("stopLevel").Null().Key("added").Bool(true).EndObject();
                // The size is read before the append, which makes it the position the new entry is
                // about to get.
                byName.insert(name, int(symbols.size()));
                symbols.append(ConfigMerge(s.Take(), changes));
            }
        }
        w.BeginObject().Key("line").Int(rows[n].Line).Key("symbol").String(name).Key("action").String(action).Key("ok").Bool(errors.isEmpty());
        w.Key("errors").BeginArray();
        for (const QString& e : errors)
            w.String(e);
        w.EndArray().EndObject();
    }
    w.EndArray().EndObject();
    // The finished copy replaces the list in one step; on a dry run it is simply dropped, and no
    // audit entry is made.
    if (!dryRun)
        config.Symbols = std::move(symbols);
    if (!dryRun)
        ConfigAudit(broker, staff, QStringLiteral("SYMBOLS_IMPORTED"), QStringLiteral("Symbols imported"), QStringLiteral("SYMBOL"),
                    QStringLiteral("import"), {});
    return Reply::Json(w.Take());
}

// A list of session windows as the editor and the bulk edit send them. Errors name the row
// ("sessions[2].openTime") so that the editor can show them on it.
std::optional<Reply> SymbolSessionsRead(const JsonElement& list, QList<QByteArray>& out) {
    // Appends checked windows to out and returns no value when the whole list is good. On a
    // refusal out may already hold the earlier rows, so callers return at once without using it.
    if (!list.IsArray())
        return StaffFieldError(QStringLiteral("sessions"), QStringLiteral("a list of sessions"));
    int row = -1;
    for (const JsonElement& s : list.Items()) {
        // Rows count from 0: the increment happens before the first use, so the first window is
        // "sessions[0]."
        const QString at = QStringLiteral("sessions[%1].").arg(++row);
        if (auto unknown = ConfigUnknownField(s, {"kind", "dayOfWeek", "openTime", "closeTime"}))
            return unknown;
        // Int64 may give no value, so that is tested before the day is dereferenced; keep the
        // conditions in this order.
        const auto day = s["dayOfWeek"].Int64();
        if (!s["dayOfWeek"].IsNumber() || !day || *day < 0 || *day > 6)
            return StaffFieldError(at + QStringLiteral("dayOfWeek"), QStringLiteral("a day from 0 (Sunday) to 6"));
        const int open = SymbolMinute(s["openTime"]);
        const int close = SymbolMinute(s["closeTime"]);
        // A window cannot cross midnight: 22:00 to 02:00 has to be sent as 22:00 to 24:00 and
        // 00:00 to 02:00 on the next day. It also follows that "24:00" can only be a closing time.
        if (open < 0 || close < 0 || open >= close)
            return StaffFieldError(at + QStringLiteral("openTime"), QStringLiteral("HH:MM before closeTime, 00:00 to 24:00"));
        // A window without a kind is a trading window, and the default is written out so that
        // stored windows always name it.
        const QString kind = s.Has(u"kind") ? s["kind"].String() : QStringLiteral("TRADE");
        if (kind != u"TRADE" && kind != u"QUOTE")
            return StaffFieldError(at + QStringLiteral("kind"), QStringLiteral("TRADE or QUOTE"));
        JsonWriter w;
        w.BeginObject().Key("kind").String(kind).Key("dayOfWeek").Int(*day).Key("openTime").String(s["openTime"].String());
        w.Key("closeTime").String(s["closeTime"].String()).EndObject();
        out.append(w.Take());
    }
    return std::nullopt;
}

// A symbol's week replaced by checked windows, each with an id of its own; the list counts them from now on.
QByteArray SymbolSessionsStore(Broker& broker, int index, const QList<QByteArray>& sessions) {
    BrokerConfig& config = BrokerConfig::Of(broker);
    QByteArray list = "[";
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        // Asked for inside the loop and on each call, so when a bulk edit gives many symbols the
        // same hours, each window still gets its own id.
        const JsonElement id = ondel::io::ParseJson(JsonWriter().String(config.NewId("ses-")).Take());
        list += (i ? "," : "") + ConfigMerge(sessions[i], {{QStringLiteral("id"), id}});
    }
    list += ']';
    const JsonElement symbol = ondel::io::ParseJson(config.Symbols[index]);
    config.Sessions.insert(symbol["brokerSymbolId"].String(), list);
    // Entries without the key, such as those created by the import, are left without it. The
    // position must be a valid one, as from a successful SymbolIndex call.
    if (symbol.Has(u"sessionCount"))
        config.Symbols[index] = ConfigMerge(config.Symbols[index], {{QStringLiteral("sessionCount"),
                                                                     ondel::io::ParseJson(QByteArray::number(sessions.size()))}});
    return list;
}

}  // namespace

// Handlers keep a reference to the broker, so it has to outlive the router. They fetch
// BrokerConfig on each call instead of holding it.
void RegisterSymbolRoutes(StaffRouter& router, Broker& broker) {
    router.Add({Method::Get, "/api/manage/symbols", StaffFamily::ConfigRead, [&broker](StaffCall&) {
        BrokerConfig& config = BrokerConfig::Of(broker);
        SymbolSeed(broker, config);
        // Each entry is already JSON text, so joining them with commas inside brackets makes the
        // array; nothing is parsed or rebuilt.
        return Reply::Json("[" + config.Symbols.join(',') + "]");
    }});
    router.Add({Method::Patch, "/api/manage/symbols", StaffFamily::Config, [&broker](StaffCall& staff) {
        const JsonElement& b = staff.Http.Body;
        const int i = SymbolIndex(broker, "symbolId", b["symbolId"].String());
        if (i < 0)
            return Reply::Error(404, "SYMBOL_NOT_FOUND", "No such symbol");
        BrokerConfig& config = BrokerConfig::Of(broker);
        // The entry as stored decides which settings the request may name, so it is read before
        // the check.
        const JsonElement old = ondel::io::ParseJson(config.Symbols[i]);
        QList<ConfigField> fields = SymbolBaseFields;
        if (old.Has(u"maxSlippagePoints"))
            fields.append(SymbolSlippageField);
        if (old.Has(u"displayOrder"))
            fields += SymbolExtendedFields;
        if (auto refusal = ConfigCheck(b, fields))
            return *refusal;
        // symbolId is among the merged members, but its value is the one the entry was found by,
        // so the id stays as it was.
        config.Symbols[i] = ConfigMerge(config.Symbols[i], b.Members());
        ConfigAudit(broker, staff, QStringLiteral("SYMBOL_UPDATED"), QStringLiteral("Symbol updated"), QStringLiteral("SYMBOL"), b["symbolId"].String(), {});
        return Reply::Json(config.Symbols[i]);
    }});
    router.Add({Method::Post, "/api/manage/symbols", StaffFamily::Config, [&broker](StaffCall& staff) {
        const JsonElement& b = staff.Http.Body;
        if (auto refusal = ConfigCheck(b, {{"fromBrokerSymbolId", ConfigKind::Text}, {"symbolName", ConfigKind::Text}}))
            return *refusal;
        const QString name = b["symbolName"].String().trimmed();
        if (name.isEmpty())
            return StaffFieldError(QStringLiteral("symbolName"), QStringLiteral("is required"));
        if (SymbolIndex(broker, "symbolName", name) >= 0)
            return Reply::Error(409, "SYMBOL_EXISTS", "A symbol of this name exists");
        BrokerConfig& config = BrokerConfig::Of(broker);
        // Index 9 lies past the ones that add optional groups, so a symbol made from nothing has
        // neither. One copied from a source takes over whichever groups the source has.
        QByteArray symbol = SymbolSeedJson(SymbolSpec{}, 9);
        if (b.Has(u"fromBrokerSymbolId")) {
            const int from = SymbolIndex(broker, "brokerSymbolId", b["fromBrokerSymbolId"].String());
            if (from < 0)
                return Reply::Error(404, "SYMBOL_NOT_FOUND", "No such source symbol");
            symbol = config.Symbols[from];
        }
        const QString id = name.toLower();
        const auto text = [](const QString& t) { return ondel::io::ParseJson(JsonWriter().String(t).Take()); };
        // Runs after the copy, otherwise the new entry would keep its source's ids and name and
        // lookups would stop at the source.
        symbol = ConfigMerge(symbol, {{QStringLiteral("symbolId"), text(id)}, {QStringLiteral("brokerSymbolId"), text(QStringLiteral("bs-") + id)},
                                      {QStringLiteral("symbolName"), text(name)}});
        config.Symbols.append(symbol);
        ConfigAudit(broker, staff, QStringLiteral("SYMBOL_ADDED"), QStringLiteral("Symbol added"), QStringLiteral("SYMBOL"), id, {});
        return Reply::Json(symbol, 201);
    }});
    router.Add({Method::Patch, "/api/manage/symbols/bulk", StaffFamily::Config, [&broker](StaffCall& staff) {
        const JsonElement& b = staff.Http.Body;
        if (auto unknown = ConfigUnknownField(b, {"ids", "set"}))
            return *unknown;
        if (!b["ids"].IsArray() || b["ids"].Size() == 0)
            return StaffFieldError(QStringLiteral("ids"), QStringLiteral("at least one symbol id"));
        // The slippage cap and the extended fields are left out: the chosen symbols may differ in
        // which of them they have, and one check covers them all.
        QList<ConfigField> fields = SymbolBaseFields;
        fields.removeFirst();   // never the id itself
        fields.append({"sessions", ConfigKind::List});
        if (auto refusal = ConfigCheck(b["set"], fields))
            return *refusal;
        // Windows are read and checked once, before any symbol is touched, so a bad window refuses
        // the whole request.
        const bool withSessions = b["set"].Has(u"sessions");
        QList<QByteArray> sessions;
        if (withSessions)
            if (auto refusal = SymbolSessionsRead(b["set"]["sessions"], sessions))
                return *refusal;
        QList<std::pair<QString, JsonElement>> settings = b["set"].Members();
        // The hours belong in config.Sessions; merged as a setting they would end up inside the
        // symbol's entry as well.
        settings.removeIf([](const auto& m) { return m.first == u"sessions"; });
        // Ids are broker symbol ids (a symbol id is taken too); the answer lists each symbol it changed, and
        // an id of no symbol is left out of it.
        BrokerConfig& config = BrokerConfig::Of(broker);
        JsonWriter w;
        w.BeginObject().Key("results").BeginArray();
        int updated = 0;
        for (const JsonElement& id : b["ids"].Items()) {
            int i = SymbolIndex(broker, "brokerSymbolId", id.String());
            if (i < 0)
                i = SymbolIndex(broker, "symbolId", id.String());
            if (i < 0 || id.String().isEmpty())
                continue;
            config.Symbols[i] = ConfigMerge(config.Symbols[i], settings);
            if (withSessions)
                SymbolSessionsStore(broker, i, sessions);
            // Answers with the id as it was sent, whichever of the two kinds it was. An id listed
            // twice is applied, listed and counted twice.
            w.BeginObject().Key("id").String(id.String()).Key("ok").Bool(true).EndObject();
            ++updated;
        }
        w.EndArray().Key("updated").Int(updated).EndObject();
        return Reply::Json(w.Take());
    }});
    router.Add({Method::Patch, "/api/manage/symbols/order", StaffFamily::Config, [&broker](StaffCall& staff) {
        const JsonElement& b = staff.Http.Body;
        if (auto unknown = ConfigUnknownField(b, {"order"}))
            return *unknown;
        if (!b["order"].IsArray())
            return StaffFieldError(QStringLiteral("order"), QStringLiteral("a list of {id, displayOrder}"));
        BrokerConfig& config = BrokerConfig::Of(broker);
        // Symbol id to wanted position. It is filled completely before anything moves, so a bad
        // row leaves the order alone; if a symbol is listed twice, the later row wins.
        QHash<QString, qint64> wanted;
        for (const JsonElement& row : b["order"].Items()) {
            if (auto refusal = ConfigCheck(row, {{"id", ConfigKind::Text}, {"displayOrder", ConfigKind::WholeOrNull}}))
                return *refusal;
            // A broker symbol id, or the symbol's own id.
            int i = SymbolIndex(broker, "brokerSymbolId", row["id"].String());
            if (i < 0)
                i = SymbolIndex(broker, "symbolId", row["id"].String());
            // The field check lets a null displayOrder through, so it is refused here, before the
            // value is dereferenced below.
            if (i < 0 || !row["displayOrder"].Int64())
                return StaffFieldError(QStringLiteral("order"), QStringLiteral("a known id with a whole displayOrder"));
            wanted.insert(ondel::io::ParseJson(config.Symbols[i])["symbolId"].String(), *row["displayOrder"].Int64());
        }
        // Listed symbols by their order, the rest after them as they were.
        std::stable_sort(config.Symbols.begin(), config.Symbols.end(), [&wanted](const QByteArray& a, const QByteArray& b) {
            // Unlisted symbols all get the largest value and so tie, and the stable sort keeps
            // ties in their present order. With A, B, C and the request C = 1, A = 2, the result
            // is C, A, B.
            return wanted.value(ondel::io::ParseJson(a)["symbolId"].String(), LLONG_MAX) < wanted.value(ondel::io::ParseJson(b)["symbolId"].String(), LLONG_MAX);
        });
        for (QByteArray& s : config.Symbols) {
            const JsonElement symbol = ondel::io::ParseJson(s);
            // The new position is written only where the key exists. Adding it elsewhere would
            // make the PATCH route accept the extended fields for a symbol that has none of them.
            if (symbol.Has(u"displayOrder") && wanted.contains(symbol["symbolId"].String()))
                s = ConfigMerge(s, {{QStringLiteral("displayOrder"), ondel::io::ParseJson(QByteArray::number(wanted.value(symbol["symbolId"].String())))}});
        }
        return Reply::Json("{\"ok\":true}");
    }});
    router.Add({Method::Get, "/api/manage/symbols/presets", StaffFamily::ConfigRead, [](StaffCall&) {
        JsonWriter w;
        w.BeginArray();
        // One window per day, both end days included, so 1 to 5 gives five. The windows carry the
        // same keys SymbolSessionsRead accepts and no id, so a preset's list can be sent back as a
        // symbol's sessions unchanged.
        const auto preset = [&w](const char* id, const char* name, int firstDay, int lastDay, const char* open, const char* close) {
            w.BeginObject().Key("id").String(id).Key("name").String(name).Key("sessions").BeginArray();
            for (int d = firstDay; d <= lastDay; ++d)
                w.BeginObject().Key("kind").String("TRADE").Key("dayOfWeek").Int(d).Key("openTime").String(open).Key("closeTime").String(close).EndObject();
            w.EndArray().EndObject();
        };
        preset("pre-fx", "Forex 24/5", 1, 5, "00:00", "24:00");
        preset("pre-always", "Always open", 0, 6, "00:00", "24:00");
        preset("pre-cash", "Cash index hours", 1, 5, "13:30", "20:00");
        w.EndArray();
        return Reply::Json(w.Take());
    }});
    router.Add({Method::Get, "/api/manage/symbols/*/sessions", StaffFamily::ConfigRead, [&broker](StaffCall& staff) {
        // SymbolSessionsJson relies on this test, as it indexes the list with the position it
        // finds for the same id.
        if (SymbolIndex(broker, "brokerSymbolId", staff.Arg()) < 0)
            return Reply::Error(404, "SYMBOL_NOT_FOUND", "No such symbol");
        return Reply::Json(SymbolSessionsJson(broker, staff.Arg()));
    }});
    router.Add({Method::Put, "/api/manage/symbols/*/sessions", StaffFamily::Config, [&broker](StaffCall& staff) {
        const int i = SymbolIndex(broker, "brokerSymbolId", staff.Arg());
        if (i < 0)
            return Reply::Error(404, "SYMBOL_NOT_FOUND", "No such symbol");
        if (auto unknown = ConfigUnknownField(staff.Http.Body, {"sessions"}))
            return *unknown;
        QList<QByteArray> sessions;
        if (auto refusal = SymbolSessionsRead(staff.Http.Body["sessions"], sessions))
            return *refusal;
        // An empty list is a valid week: it is stored as "[]", and later reads return that instead
        // of falling back to the feed's windows.
        const QByteArray list = SymbolSessionsStore(broker, i, sessions);
        ConfigAudit(broker, staff, QStringLiteral("SYMBOL_SESSIONS_SAVED"), QStringLiteral("Trading hours saved"), QStringLiteral("SYMBOL"),
                    staff.Arg(), {});
        return Reply::Json(list);
    }});
    router.Add({Method::Post, "/api/manage/symbols/import", StaffFamily::Config, [&broker](StaffCall& staff) { return SymbolImport(broker, staff); }});
}

// {"brokerSymbolId", "sessions": [...]}: the symbol's session answer as given, kept as it is (odd values too).
void RegisterSymbolControls(QHttpServer& http, Broker& broker) {
    // Skips SymbolSessionsRead and leaves sessionCount as it is, so the list and the count may
    // differ afterwards. The next PUT of the symbol's sessions, or a bulk edit with sessions,
    // replaces what is kept here.
    AddRoute(http, broker, "/dev/symbol-sessions", Method::Post, [&broker](const Call& call) {
        if (SymbolIndex(broker, "brokerSymbolId", call.Body["brokerSymbolId"].String()) < 0 || !call.Body["sessions"].IsArray())
            return Reply::Error(400, "INVALID_REQUEST", "brokerSymbolId of a symbol and sessions as a list");
        BrokerConfig::Of(broker).Sessions.insert(call.Body["brokerSymbolId"].String(), call.Body["sessions"].ToJson());
        return Reply::Json("{\"ok\":true}");
    });
}
