/*
 * Reads the brand.json next to the executable and answers who this build is: name, hosts, build
 * id, colours, wordmark and prompt letters. The file is loaded once on first use, and the
 * parameterless getters read that cached result. The functions ending in "Of" do the same work on
 * a value passed in, so they depend on no file. Without a usable brand the names fall back to the
 * development ones, and a separate problem text tells a broken file from an absent one.
 */
#include "shared/client/ClientIdentity.h"

#include "shared/client/BrandAssets.h"
#include "shared/io/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace ondel::client {

namespace {

// Stands in for a missing brand name, and BrandNames::Terminal also compares against it to
// recognize the development build.
const QString kDevName = QStringLiteral("OndelVurize");

// A string member, or empty for a missing member or one of another kind; taken as written.
QString Text(const io::JsonElement& root, const char* key) { return root[key].String(); }

QString Opt(const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); }

// Reads one colour set, all or nothing: one missing or malformed required colour rejects the set,
// so no theme ends up half filled. The colours are kept as text; argb only receives the parsed
// value and is not used further.
std::optional<ThemeColors> ParseSet(const io::JsonElement& set) {
    if (!set.IsObject())
        return std::nullopt;
    ThemeColors c;
    // required and names are paired by index, so both arrays and the loop bound of 10 must change
    // together.
    QString* const required[] = {&c.Accent, &c.Accent2, &c.AccentText, &c.AccentInk, &c.AccentBadge,
                                 &c.LiveBadge, &c.Wordmark, &c.Page, &c.Panel, &c.Text};
    static const char* const names[] = {"accent", "accent2", "accentText", "accentInk", "accentBadge",
                                        "liveBadge", "wordmark", "page", "panel", "text"};
    quint32 argb = 0;
    for (int i = 0; i < 10; ++i) {
        const auto member = set[names[i]];
        if (!member.IsString() || !BrandAssets::TryParseHex(member.String(), argb))
            return std::nullopt;
        *required[i] = member.String();
    }
    const auto line = set["line"];
    // "line" may be left out, but if it is present it must be valid; a null or a bad colour
    // rejects the whole set.
    if (!line.IsUndefined()) {
        if (!line.IsString() || !BrandAssets::TryParseHex(line.String(), argb))
            return std::nullopt;
        c.Line = line.String();
    }
    return c;
}

bool IsLetterOrDigit(QChar c) { return c.isLetterOrNumber(); }

}  // namespace

QString ThemeColors::ToString() const {
    // Eleven values take two calls: the first fills %1 to %9, and the second takes the lowest
    // markers left, %10 and %11.
    return QStringLiteral("ThemeColors { Accent = %1, Accent2 = %2, AccentText = %3, AccentInk = %4, AccentBadge = %5, "
                          "LiveBadge = %6, Wordmark = %7, Page = %8, Panel = %9, Text = %10, Line = %11 }")
        .arg(Accent, Accent2, AccentText, AccentInk, AccentBadge, LiveBadge, Wordmark, Page, Panel)
        .arg(Text, Opt(Line));
}

QString BrandTheme::ToString() const {
    return QStringLiteral("BrandTheme { Dark = %1, Light = %2 }")
        .arg(Dark ? Dark->ToString() : QStringLiteral("null"), Light ? Light->ToString() : QStringLiteral("null"));
}

// One good set is enough: with a valid "dark" and a "light" lacking "page", Dark is set and Light
// is empty. If neither set is valid there is no theme at all.
std::optional<BrandTheme> BrandTheme::Parse(const io::JsonElement& root) {
    if (!root.IsObject())
        return std::nullopt;
    const auto theme = root["theme"];
    if (!theme.IsObject())
        return std::nullopt;
    BrandTheme t{ParseSet(theme["dark"]), ParseSet(theme["light"])};
    if (!t.Dark && !t.Light)
        return std::nullopt;
    return t;
}

QString ClientIdentity::WordmarkParts::ToString() const {
    return QStringLiteral("WordmarkParts { Part1 = %1, Part2 = %2, AccentFirst = %3 }")
        .arg(Part1, Part2, AccentFirst ? QStringLiteral("True") : QStringLiteral("False"));
}

// GatewayHost and BrokerId are not part of this text.
QString ClientIdentity::Brand::ToString() const {
    return QStringLiteral("Brand { Name = %1, Slug = %2, DefaultHost = %3, UpdateUrl = %4, Version = %5, Icon = %6, "
                          "BuildId = %7, Accent = %8, Accent2 = %9, TerminalName = %10, BackofficeName = %11, "
                          "Theme = %12, WordmarkName = %13, WordmarkAccent = %14, Wordmark = %15 }")
        .arg(Name, Slug, DefaultHost, UpdateUrl, Version, Icon, BuildId, Accent, Accent2)
        .arg(TerminalName, BackofficeName, Theme ? Theme->ToString() : QStringLiteral("null"), WordmarkName,
             WordmarkAccent, Wordmark ? Wordmark->ToString() : QStringLiteral("null"));
}

// Nothing is rejected here: a missing or non-string member becomes empty text, and the getters
// supply fallbacks for some of them later. Top-level strings are kept untrimmed, unlike the
// wordmark parts.
ClientIdentity::Brand ClientIdentity::FromDocument(const io::JsonElement& root) {
    Brand b;
    b.Name = Text(root, "name");
    b.Slug = Text(root, "slug");
    b.DefaultHost = Text(root, "defaultHost");
    b.UpdateUrl = Text(root, "updateUrl");
    b.Version = Text(root, "version");
    b.Icon = Text(root, "icon");
    b.BuildId = Text(root, "buildId");
    b.Accent = Text(root, "accent");
    b.Accent2 = Text(root, "accent2");
    b.TerminalName = Text(root, "terminalName");
    b.GatewayHost = Text(root, "gatewayHost");
    b.BrokerId = Text(root, "brokerId");
    b.BackofficeName = Text(root, "backofficeName");
    b.Theme = BrandTheme::Parse(root);
    b.WordmarkName = Text(root, "wordmarkName");
    b.WordmarkAccent = Text(root, "wordmarkAccent");
    const auto wordmark = root["wordmark"];
    if (wordmark.IsObject()) {
        const QString part1 = wordmark["part1"].String().trimmed();
        // A wordmark needs a non-blank first part; the second may be empty. Parts " kel " and
        // "mora" with accent "first" become KEL, MORA and true.
        if (!part1.isEmpty()) {
            b.Wordmark = WordmarkParts{part1.toUpper(), wordmark["part2"].String().trimmed().toUpper(),
                                       wordmark["accent"].String().trimmed() == QLatin1String("first")};
        }
    }
    return b;
}

// Three outcomes: an absent file leaves both Current and Problem empty, a bad file sets only
// Problem, and a good one sets only Current.
ClientIdentity::Loaded ClientIdentity::LoadFrom(const QString& path) {
    Loaded out;
    if (!QFileInfo::exists(path))
        return out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.Problem = QStringLiteral("brand.json cannot be read: ") + file.errorString();
        return out;
    }
    // A brand file is a few hundred bytes; anything huge is not one and is not read into memory.
    if (file.size() > MaxFileBytes) {
        out.Problem = QStringLiteral("brand.json cannot be read: the file is larger than %1 bytes").arg(MaxFileBytes);
        return out;
    }
    // The size was checked above, but the file may grow in between, so the read has its own bound.
    const QByteArray bytes = file.read(MaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        out.Problem = QStringLiteral("brand.json cannot be read: ") + file.errorString();
        return out;
    }
    const auto doc = io::JsonDocument::Parse(bytes);
    if (!doc.IsValid()) {
        out.Problem = QStringLiteral("brand.json is not valid: ") + doc.Error();
        return out;
    }
    if (!doc.Root().IsObject()) {
        out.Problem = QStringLiteral("brand.json is not valid: the root is not an object");
        return out;
    }
    out.Current = FromDocument(doc.Root());
    return out;
}

QString ClientIdentity::BrandFilePath() { return io::JoinPath(io::ExecutableDir(), QStringLiteral("brand.json")); }

// The local static is initialized once, even with several threads calling, and lives until exit.
// References to it therefore stay valid, and a later change to brand.json shows only after a
// restart.
const ClientIdentity::Loaded& ClientIdentity::State() {
    static const Loaded loaded = LoadFrom(BrandFilePath());
    return loaded;
}

const std::optional<ClientIdentity::Brand>& ClientIdentity::Current() { return State().Current; }
QString ClientIdentity::Problem() { return State().Problem; }
// Fixed when the program is built, independent of whether brand.json was found.
bool ClientIdentity::IsBrokerBuild() { return ONDEL_BROKER_BUILD; }
QString ClientIdentity::BuildId() { return BuildIdOf(Current()); }
QString ClientIdentity::Slug() { return Current() ? Current()->Slug : QString(); }
QString ClientIdentity::DefaultHost() { return Current() ? Current()->DefaultHost : QString(); }
QString ClientIdentity::DisplayName() { return DisplayNameOf(Current()); }

QString ClientIdentity::WordmarkName() {
    if (Current() && !Current()->WordmarkName.isEmpty())
        return Current()->WordmarkName;
    return DisplayName();
}

// Compares the "wordmarkAccent" text exactly. The accent inside the "wordmark" object is a
// separate value and reaches callers through WordmarkRuns.
bool ClientIdentity::WordmarkAccentFirst() { return Current() && Current()->WordmarkAccent == QLatin1String("first"); }
ClientIdentity::WordmarkParts ClientIdentity::WordmarkRuns() { return WordmarkRunsOf(Current()); }
QString ClientIdentity::ProductTitle(const QString& word) { return ProductTitleOf(Current(), word); }
QString ClientIdentity::Describe() { return DescribeOf(State(), IsBrokerBuild()); }

QString ClientIdentity::DisplayNameOf(const std::optional<Brand>& brand) {
    return brand && !brand->Name.isEmpty() ? brand->Name : kDevName;
}

QString ClientIdentity::BuildIdOf(const std::optional<Brand>& brand) {
    return brand && !brand->BuildId.isEmpty() ? brand->BuildId : QStringLiteral("dev");
}

// Without explicit parts the whole display name becomes the first run in capitals, with an empty
// second run and no leading accent.
ClientIdentity::WordmarkParts ClientIdentity::WordmarkRunsOf(const std::optional<Brand>& brand) {
    if (brand && brand->Wordmark)
        return *brand->Wordmark;
    return WordmarkParts{DisplayNameOf(brand).toUpper(), QString(), false};
}

// Only the exact word "Backoffice" can be replaced by the brand's own product name. Other words
// are joined to the display name: "Kelmora" and "Terminal" give "Kelmora Terminal".
QString ClientIdentity::ProductTitleOf(const std::optional<Brand>& brand, const QString& word) {
    if (word == QLatin1String("Backoffice"))
        return BrandNames::Backoffice(DisplayNameOf(brand), brand ? brand->BackofficeName : QString());
    return DisplayNameOf(brand) + QLatin1Char(' ') + word;
}

QString ClientIdentity::DescribeOf(const Loaded& loaded, bool brokerBuild) {
    const auto& b = loaded.Current;
    // One arg call fills all markers in a single pass, so a percent sign inside a value is not
    // taken for a marker.
    return QStringLiteral("identity: broker-build=%1 buildId=%2 slug=%3 host=%4 problem='%5'")
        .arg(brokerBuild ? QStringLiteral("True") : QStringLiteral("False"), BuildIdOf(b), b ? b->Slug : QString(),
             b ? b->DefaultHost : QString(), loaded.Problem);
}

// A non-blank terminalName wins. Otherwise "Kelmora" gives "Kelmora Vurize", while the development
// name has its own title, as the suffix would repeat its last part.
QString BrandNames::Terminal(const QString& displayName, const QString& terminalName) {
    const QString trimmed = terminalName.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    if (displayName.compare(kDevName, Qt::CaseInsensitive) == 0)
        return QStringLiteral("OndelVurize Terminal");
    return displayName + QStringLiteral(" Vurize");
}

QString BrandNames::Backoffice(const QString& displayName, const QString& backofficeName) {
    const QString trimmed = backofficeName.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    return displayName + QStringLiteral(" Backoffice");
}

// Builds the short capital prompt. The configured prompt comes first, stripped to letters and
// digits: "kel-mora fx" becomes KELMOR. If nothing is left of it, the prompt is derived from the
// name.
QString BrandPrompt::For(const QString& prompt, const QString& name) {
    QString letters;
    for (const QChar c : prompt)
        if (IsLetterOrDigit(c))
            letters.append(c);
    // Capitals come before the cut because upper-casing can lengthen text, as with the German
    // sharp s; the result then never exceeds six characters.
    if (!letters.isEmpty())
        return letters.toUpper().left(6);

    // With neither prompt nor name the development name is used, a single piece that yields OND.
    const QString source = name.trimmed().isEmpty() ? kDevName : name.trimmed();
    static const QRegularExpression separators(QStringLiteral("[\\s\\-_.]+"));
    QStringList pieces;
    for (const QString& raw : source.split(separators, Qt::SkipEmptyParts)) {
        QString piece;
        for (const QChar c : raw)
            if (IsLetterOrDigit(c))
                piece.append(c);
        // A piece without letters or digits is dropped, so "A & B" leaves two pieces and gives AB.
        if (!piece.isEmpty())
            pieces.append(piece);
    }
    // Reached when the name holds only punctuation, so the prompt is never empty.
    if (pieces.isEmpty())
        return QStringLiteral("ONDEL");
    // Several words give the initials of the first three at most: "Kelmora Global" becomes KG.
    if (pieces.size() >= 2) {
        QString out;
        for (int i = 0; i < std::min<qsizetype>(3, pieces.size()); ++i)
            out.append(pieces[i].left(1).toUpper());
        return out;
    }
    // A single word gives its first three characters, or fewer if it is shorter: "Sornet" becomes
    // SOR.
    return pieces.first().toUpper().left(3);
}

}  // namespace ondel::client
