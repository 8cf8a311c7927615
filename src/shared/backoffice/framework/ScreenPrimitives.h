#pragma once

#include "shared/theme/Palette.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>

namespace ondel::backoffice {

// A labelled, formatted value with a tone word ("", "ok", "up", "dn", "am", "bl", "mu", "or", "t2").
struct Figure {
    QString Label;
    QString Value;
    QString Tone;
    QString Key;

    bool operator==(const Figure&) const = default;
};

// One line of what an action will change, shown in its confirmation.
struct ImpactRow {
    QString Label;
    QString Value;
    QString Tone;

    bool operator==(const ImpactRow&) const = default;
};

// Status words as badge colours.
class StatusTone {
public:
    static inline const QString Plain = QStringLiteral("plain");
    // "_" and "-" as blanks, upper case, single blanks: "stop-out" → "STOP OUT".
    static QString Normalize(const QString& word);
    static std::optional<theme::BadgeTone> Of(const QString& word);
    // "ok", "bad", "wait", "info", "a"; anything else is grey.
    static theme::BadgeTone FromKind(const QString& kind);
    static theme::BadgeTone Resolve(const QString& text, const QString& kind);
};

// How a table cell's text and tone become its colour.
class TableTextRule {
public:
    static bool IsIdentifier(const QString& header);
    static bool IsPlaceholder(const QString& text);
    static bool IsNumeric(const QString& text);
    // Placeholders are dimmed; real values never are; numbers keep the plain colour under "or", "am" and "bl".
    static QString DataTone(const QString& tone, const QString& text);
    static QString BrushKey(const QString& tone, const QString& text);
};

// The shell's server-link indicator and the left text of its status strip.
class ShellStatus {
public:
    enum class ServerLink { None = 0, Connected = 1, Reconnecting = 2, Disconnected = 3 };
    static inline const QString ChipBadge = QStringLiteral("LIVE");
    static inline const QString LinkLostWord = QStringLiteral("DISCONNECTED");
    static constexpr qint64 DisconnectedAfterMs = 20'000;

    static ServerLink Link(bool signedIn, bool streamStarted, bool eventsConnected, bool pricesConnected, qint64 bothDownForMs);
    static QString LinkText(ServerLink link);
    static QStringList AllLinkTexts();
    static QString StripLeft(bool signedIn, const QString& broker, const QString& role);
    static QString RoleCase(const QString& role);
};

// A stable order for rows that sort equal: by ticket when both have one and they differ, else by place.
class RowTieBreak {
public:
    static int Compare(const QString& ticketA, const QString& ticketB, int positionA, int positionB);
};

// Texts joined by " · ", leaving out empty and blank ones.
class Parts {
public:
    static QString Dot(std::initializer_list<QString> texts);
    static QString Dot(const QStringList& texts);
};

}  // namespace ondel::backoffice
