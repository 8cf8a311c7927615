#pragma once

#include "shared/io/Json.h"

#include <QString>

#include <optional>

namespace ondel::client {

// One variant's brand colours; every member is a valid "#rrggbb" text.
struct ThemeColors {
    QString Accent;
    QString Accent2;
    QString AccentText;
    QString AccentInk;
    QString AccentBadge;
    QString LiveBadge;
    QString Wordmark;
    QString Page;
    QString Panel;
    QString Text;
    std::optional<QString> Line;

    bool operator==(const ThemeColors&) const = default;
    QString ToString() const;
};

// The brand's colour sets; at least one variant is present.
struct BrandTheme {
    std::optional<ThemeColors> Dark;
    std::optional<ThemeColors> Light;

    bool operator==(const BrandTheme&) const = default;
    QString ToString() const;

    // The theme of a parsed brand document, or none.
    static std::optional<BrandTheme> Parse(const io::JsonElement& root);

    // Colour-set operations (BrandAssets.cpp).
    std::optional<ThemeColors> Pick(bool dark) const { return dark ? Dark : Light; }
    static double Luminance(quint32 rgb);
    // The contrast ratio of two "#rrggbb" texts; 1 when either does not parse.
    static double Contrast(const QString& a, const QString& b);
    // The theme of a brand JSON text; none without one. Text that is not JSON also sets the error.
    static std::optional<BrandTheme> FromJson(const QString& text, QString* error = nullptr);
};

// The brand of this build, read once from "brand.json" beside the executable.
class ClientIdentity {
public:
    struct WordmarkParts {
        QString Part1;
        QString Part2;
        bool AccentFirst = false;

        bool operator==(const WordmarkParts&) const = default;
        QString ToString() const;
    };

    struct Brand {
        QString Name;
        QString Slug;
        QString DefaultHost;
        QString UpdateUrl;
        QString Version;
        QString Icon;
        QString BuildId;
        QString Accent;
        QString Accent2;
        QString TerminalName;
        QString BackofficeName;
        std::optional<BrandTheme> Theme;
        QString WordmarkName;
        QString WordmarkAccent;
        std::optional<WordmarkParts> Wordmark;
        QString GatewayHost;   // the execution gateway's host for this broker; empty: none
        QString BrokerId;      // the broker's identifier at the gateway

        bool operator==(const Brand&) const = default;
        QString ToString() const;
    };

    // The outcome of reading one brand file.
    struct Loaded {
        std::optional<Brand> Current;
        QString Problem;
    };

    static constexpr qint64 MaxFileBytes = 1024 * 1024;

    // Reads a brand file at a given path; the process-wide values come from the file beside the executable.
    static Loaded LoadFrom(const QString& path);
    static Brand FromDocument(const io::JsonElement& root);

    static const std::optional<Brand>& Current();
    static QString Problem();
    static bool IsBrokerBuild();
    static QString BuildId();
    static QString Slug();
    static QString DefaultHost();
    static QString DisplayName();
    static QString WordmarkName();
    static bool WordmarkAccentFirst();
    static WordmarkParts WordmarkRuns();
    static QString ProductTitle(const QString& word);
    static QString Describe();

    // The same answers for an explicit load (tests, tools).
    static QString DisplayNameOf(const std::optional<Brand>& brand);
    static QString BuildIdOf(const std::optional<Brand>& brand);
    static WordmarkParts WordmarkRunsOf(const std::optional<Brand>& brand);
    static QString ProductTitleOf(const std::optional<Brand>& brand, const QString& word);
    static QString DescribeOf(const Loaded& loaded, bool brokerBuild);

    static QString BrandFilePath();

private:
    static const Loaded& State();
};

// Product names derived from brand values.
class BrandNames {
public:
    static QString Terminal(const QString& displayName, const QString& terminalName);
    static QString Backoffice(const QString& displayName, const QString& backofficeName);
};

// The short upper-case prompt word of a brand.
class BrandPrompt {
public:
    static QString For(const QString& prompt, const QString& name);
};

}  // namespace ondel::client
