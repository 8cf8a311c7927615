/*
 * Reads, migrates, switches and writes the terminal's settings. Loading parses the text, lets
 * Visit fill the members through Reader, and then migrates layout sizes and position lines. Saving
 * walks the same Visit with Writer and queues the text for a background write. The plain members
 * are the live values of the active account: UseAccount and Save copy them into Accounts through
 * Capture, and a switch to a known account copies its section back through Apply. Write results
 * return through a shared state object that may outlive the settings.
 */
#include "shared/settings/TerminalSettings.h"

#include "shared/charting/ChartCanvasOptions.h"
#include "shared/client/BrandStore.h"
#include "shared/io/BackgroundFileWriter.h"
#include "shared/io/JsonWriter.h"
#include "shared/io/TypedJson.h"
#include "shared/settings/PanelLayout.h"

#include <QDir>

namespace ondel::settings {

namespace {

// Visit calls operator() once per member with its key; the overloads of Value then choose the JSON
// form by type and call each other for nested lists, maps and account sections. A new member type
// needs a fitting overload here.
struct Writer {
    io::JsonWriter& W;

    void Value(bool v) { W.Bool(v); }
    void Value(const QString& v) { W.String(v); }
    void Value(double v) { W.Double(v); }
    void Value(int v) { W.Int(v); }
    void Value(qint64 v) { W.Int(v); }
    void Value(const io::JsonElement& v) {
        // A canvas that was never set is written as an empty object, so the key is present and
        // holds an object when the file is read again.
        if (v.IsUndefined())
            W.BeginObject().EndObject();
        else
            W.Element(v);
    }
    template <class T>
    void Value(const std::optional<T>& v) {
        // An absent value becomes null instead of being dropped, which keeps list positions: four
        // unset GridSymbols are written as four nulls.
        if (v)
            Value(*v);
        else
            W.Null();
    }
    template <class T>
    void Value(const QList<T>& list) {
        W.BeginArray();
        for (const auto& item : list)
            Value(item);
        W.EndArray();
    }
    template <class T>
    void Value(const QMap<QString, T>& map) {
        W.BeginObject();
        // QMap iterates in key order, so equal maps give the same text whatever the order of
        // insertion.
        for (auto it = map.begin(); it != map.end(); ++it) {
            W.Key(it.key());
            Value(it.value());
        }
        W.EndObject();
    }
    void Value(const AccountTradingPrefs& section) {
        W.BeginObject();
        // Visit hands out mutable references and so cannot run on a const section; the copy gives
        // it something to bind to.
        auto copy = section;
        copy.Visit(*this);
        W.EndObject();
    }

    template <class T>
    void operator()(const char* key, T& value) {
        W.Key(QLatin1StringView(key));
        Value(value);
    }
    // As a non-template, this overload wins over the one above for optional texts, including the
    // hotkeys inside account sections.
    void operator()(const char* key, std::optional<QString>& value) {
        // The legacy key disappears once it has been migrated; every other absent text is written as null.
        if (!value && qstrcmp(key, "PositionLabels") == 0)
            return;
        W.Key(QLatin1StringView(key));
        Value(value);
    }
};

}  // namespace

void ReadTyped(const io::JsonElement& e, AccountTradingPrefs& out) {
    // Start from the defaults so that nothing of the target's former content survives the read.
    out = AccountTradingPrefs();
    const auto members = io::TypedMembers::Of(e, "an account section must be a JSON object");
    out.Visit(members);
}

namespace {

// The canvas keeps members it does not know (a newer version's), but a known one must be of its own kind.
void ReadTyped(const io::JsonElement& e, io::JsonElement& canvas) {
    if (!e.IsObject() && !e.IsNull())
        io::WrongKind("the canvas options must be an object");
    if (const QString wrong = charting::ChartCanvasOptions::WrongKind(e); !wrong.isEmpty())
        throw io::JsonWrongKind(QStringLiteral("canvas option %1").arg(wrong).toStdString());
    canvas = e.IsNull() ? io::JsonElement() : e;
}

// Adapter between Visit and TypedMembers. Only the canvas needs its own path, because its check
// goes through ChartCanvasOptions.
struct Reader {
    io::TypedMembers Members;

    template <class T>
    void operator()(const char* key, T& value) {
        Members(key, value);
    }
    void operator()(const char* key, io::JsonElement& canvas) {
        const io::JsonElement e = Members.Object.Get(QLatin1StringView(key));
        // An absent canvas key leaves the member as it was constructed.
        if (!e.IsUndefined())
            ReadTyped(e, canvas);
    }
};

// Returns the canonical spelling, so "grouped" becomes "Grouped"; an unknown or empty text falls
// back to "Each".
QString NormalizePositionLines(const QString& value) {
    for (const char* known : {"Each", "Grouped", "Off"}) {
        if (value.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return QLatin1String(known);
    }
    return QStringLiteral("Each");
}

std::optional<double> Present(double v) { return v; }

}  // namespace

SettingsEvents& SettingsEvents::Instance() {
    // Held by a pointer that is never deleted, so the object outlives static destruction and a
    // late write result can still emit on it.
    static SettingsEvents* events = new SettingsEvents;
    return *events;
}

TerminalSettings::TerminalSettings() = default;

QByteArray TerminalSettings::ToJson() const {
    io::JsonWriter w(io::JsonWriter::Layout::Indented);
    Writer writer{w};
    w.BeginObject();
    // Visit is non-const because Reader assigns through it. Writer only reads the references, so
    // the cast changes nothing in this object.
    const_cast<TerminalSettings*>(this)->Visit(writer);
    w.EndObject();
    return w.Take();
}

std::optional<TerminalSettings> TerminalSettings::FromJson(const QString& text) {
    const io::JsonDocument doc = io::JsonDocument::Parse(text);
    const io::JsonElement root = doc.Root();
    if (root.IsUndefined())
        throw io::JsonWrongKind("not valid JSON");
    // The JSON text null parses but holds no settings, so it gives an empty optional, while
    // unparsable text and a wrong kind are reported by exception.
    if (root.IsNull())
        return std::nullopt;
    TerminalSettings s;
    Reader reader{io::TypedMembers::Of(root, "the settings must be a JSON object")};
    s.Visit(reader);
    return s;
}

QString TerminalSettings::Dir() {
    const QString dir = client::BrandStore::AppDir();
    QDir().mkpath(dir);
    return dir;
}

QString TerminalSettings::PathFor() { return QDir(Dir()).filePath(QStringLiteral("settings.json")); }

TerminalSettings TerminalSettings::Load() { return LoadFrom(PathFor()); }

// A std::exception does not leave this method: it ends in default settings with the message in
// LoadProblem. When the load returns without a value, defaults are used too and still pass through
// both migrations.
TerminalSettings TerminalSettings::LoadFrom(const QString& path) {
    try {
        auto loaded = io::SafeJsonFile::Load<TerminalSettings>(
            path, [](const QString& text) { return TerminalSettings::FromJson(text); });
        TerminalSettings s = loaded.Value ? std::move(*loaded.Value) : TerminalSettings();
        s.LoadedFrom = loaded.From;
        s.LoadProblem = loaded.Problem;
        s.MigrateLayouts();
        s.MigratePositionLines();
        return s;
    } catch (const std::exception& e) {
        TerminalSettings s;
        s.LoadProblem = QString::fromUtf8(e.what());
        return s;
    }
}

// Brings the three heights up to the current version, first for the plain members and then for
// each account section; widths are not involved. A height for which Migrate returns nothing is
// stored as 0.
void TerminalSettings::MigrateLayouts() {
    if (LayoutVersion < PanelLayout::LayoutVersion) {
        PanelLayout::Sizes sizes;
        sizes.BottomHeight = LayoutBottomHeight;
        sizes.LeftBottomHeight = LayoutLeftBottomHeight;
        sizes.RightBottomHeight = LayoutRightBottomHeight;
        const auto m = PanelLayout::Migrate(sizes, LayoutVersion);
        LayoutBottomHeight = m.BottomHeight.value_or(0);
        LayoutLeftBottomHeight = m.LeftBottomHeight.value_or(0);
        LayoutRightBottomHeight = m.RightBottomHeight.value_or(0);
        LayoutVersion = PanelLayout::LayoutVersion;
    }
    for (auto& section : Accounts) {
        // A section without a version counts as version 0 and is migrated.
        const int version = section.LayoutVersion.value_or(0);
        if (section.LayoutVersion && version >= PanelLayout::LayoutVersion)
            continue;
        PanelLayout::Sizes sizes;
        sizes.BottomHeight = section.LayoutBottomHeight;
        sizes.LeftBottomHeight = section.LayoutLeftBottomHeight;
        sizes.RightBottomHeight = section.LayoutRightBottomHeight;
        const auto m = PanelLayout::Migrate(sizes, version);
        // Rewrites only heights the section already had. An absent one stays absent, because Apply
        // reads absence as "keep the current size" and a 0 would overwrite it.
        auto keep = [](std::optional<double>& stored, const std::optional<double>& migrated) {
            if (stored)
                stored = migrated.value_or(0);
        };
        keep(section.LayoutBottomHeight, m.BottomHeight);
        keep(section.LayoutLeftBottomHeight, m.LeftBottomHeight);
        keep(section.LayoutRightBottomHeight, m.RightBottomHeight);
        section.LayoutVersion = PanelLayout::LayoutVersion;
    }
}

void TerminalSettings::MigratePositionLines() {
    // The old key wins over PositionLines: "OFF" gives "Off" and any other text gives "Each".
    // Clearing it afterwards keeps it out of the next save, so it cannot override a later choice.
    if (LegacyPositionLabels) {
        PositionLines = LegacyPositionLabels->compare(u"off", Qt::CaseInsensitive) == 0 ? QStringLiteral("Off")
                                                                                          : QStringLiteral("Each");
        LegacyPositionLabels.reset();
    } else {
        PositionLines = NormalizePositionLines(PositionLines);
    }
}

// Host case and outer spaces do not matter, but the account's case does: " Demo " and "A1 " give
// "demo|A1". Changing this form would orphan the sections already stored under the old keys.
QString TerminalSettings::AccountKey(const QString& host, const QString& account) {
    return host.trimmed().toLower() + QLatin1Char('|') + account.trimmed();
}

// Fills every member of the section from the live values, so a captured section has no absent
// entries. A new per-account member must be added here, in Apply and in the section's Visit.
AccountTradingPrefs TerminalSettings::Capture() const {
    AccountTradingPrefs p;
    p.ConfirmSlTpDrag = ConfirmSlTpDrag;
    p.ConfirmChartOrders = ConfirmChartOrders;
    p.ConfirmAlerts = ConfirmAlerts;
    p.ConfirmTicketOrders = ConfirmTicketOrders;
    p.BuyHotkey = BuyHotkey;
    p.SellHotkey = SellHotkey;
    p.TradeComments = TradeComments;
    p.TradeOrigins = TradeOrigins;
    p.ShowEma = ShowEma;
    p.ShowOneClickPanel = ShowOneClickPanel;
    p.CrosshairSync = CrosshairSync;
    p.LayoutLeftWidth = Present(LayoutLeftWidth);
    p.LayoutRightWidth = Present(LayoutRightWidth);
    p.LayoutBottomHeight = Present(LayoutBottomHeight);
    p.LayoutLeftBottomHeight = Present(LayoutLeftBottomHeight);
    p.LayoutRightBottomHeight = Present(LayoutRightBottomHeight);
    p.LayoutStmHeight = Present(LayoutStmHeight);
    p.LayoutVersion = LayoutVersion;
    p.HistorySort = HistorySort;
    p.SoundVolume = SoundVolume;
    return p;
}

void TerminalSettings::Apply(const AccountTradingPrefs& p) {
    ConfirmSlTpDrag = p.ConfirmSlTpDrag;
    ConfirmChartOrders = p.ConfirmChartOrders;
    ConfirmAlerts = p.ConfirmAlerts;
    ConfirmTicketOrders = p.ConfirmTicketOrders;
    // Absent texts and maps are cleared instead of kept, so that one account's hotkeys, comments
    // and origins do not carry over to the next.
    BuyHotkey = p.BuyHotkey.value_or(QString());
    SellHotkey = p.SellHotkey.value_or(QString());
    TradeComments = p.TradeComments.value_or(TextMap());
    TradeOrigins = p.TradeOrigins.value_or(TextMap());
    // For switches and panel sizes absence means no opinion, so the current value stays.
    auto set = [](auto& target, const auto& stored) {
        if (stored)
            target = *stored;
    };
    set(ShowEma, p.ShowEma);
    set(ShowOneClickPanel, p.ShowOneClickPanel);
    set(CrosshairSync, p.CrosshairSync);
    set(LayoutLeftWidth, p.LayoutLeftWidth);
    set(LayoutRightWidth, p.LayoutRightWidth);
    set(LayoutBottomHeight, p.LayoutBottomHeight);
    set(LayoutLeftBottomHeight, p.LayoutLeftBottomHeight);
    set(LayoutRightBottomHeight, p.LayoutRightBottomHeight);
    set(LayoutStmHeight, p.LayoutStmHeight);
    HistorySort = p.HistorySort.value_or(QString());
    SoundVolume = p.SoundVolume.value_or(100);
}

void TerminalSettings::UseAccount(const QString& host, const QString& account) {
    const QString key = AccountKey(host, account);
    // Choosing the active account again does nothing: no save and no callback.
    if (key == ActiveAccountKey)
        return;
    // The live values still belong to the outgoing account here, so they must be captured before
    // the key changes and Apply overwrites them.
    if (!ActiveAccountKey.isEmpty())
        Accounts.insert(ActiveAccountKey, Capture());
    ActiveAccountKey = key;
    // A known account gets its stored values; a new one inherits whatever is live at this moment
    // as its first section.
    if (const auto it = Accounts.constFind(key); it != Accounts.constEnd())
        Apply(*it);
    else
        Accounts.insert(key, Capture());
    Save();
    if (AccountApplied)
        AccountApplied();
}

void TerminalSettings::Save() {
    try {
        // Callers edit the plain members directly, so the active section is refreshed before the
        // text is built.
        if (!ActiveAccountKey.isEmpty())
            Accounts.insert(ActiveAccountKey, Capture());
        const QString text = QString::fromUtf8(ToJson());
        // The callback holds only a weak reference, since the settings object may be gone by the
        // time the write finishes.
        std::weak_ptr<SaveState> state = _state;
        io::BackgroundFileWriter::Shared().Enqueue(
            SavePath.isEmpty() ? PathFor() : SavePath, text, true, [state](const io::SafeJsonFile::SaveResult& r) {
                const QString error = r.Ok ? QString() : (r.Error.isEmpty() ? QStringLiteral("write failed") : r.Error);
                if (auto s = state.lock()) {
                    // Only the first failure in a row is announced: fail, fail, success, fail
                    // emits on the first and the fourth result.
                    const bool wasClear = s->LastSaveError.isEmpty();
                    s->LastSaveError = error;
                    if (!error.isEmpty() && wasClear)
                        emit SettingsEvents::Instance().SaveFailed(error);
                } else if (!error.isEmpty()) {
                    // With the settings gone there is no earlier error to compare with, so every
                    // failure is announced.
                    emit SettingsEvents::Instance().SaveFailed(error);
                }
            });
    } catch (const std::exception& e) {
        Report(QString::fromUtf8(e.what()));
    }
}

// Same first-failure rule, for errors thrown in Save before the write is queued.
void TerminalSettings::Report(const QString& error) {
    const bool wasClear = _state->LastSaveError.isEmpty();
    _state->LastSaveError = error;
    if (!error.isEmpty() && wasClear)
        emit SettingsEvents::Instance().SaveFailed(error);
}

}  // namespace ondel::settings
