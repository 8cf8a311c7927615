/*
 * Declares how positions are grouped into chart lines and how those lines are labelled. Entries go
 * through Build with a mode and come back as groups, which the text methods turn into toned runs.
 * The plain-string variants join those same runs, so both forms read alike.
 */
#pragma once

#include "shared/charting/LabelRun.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::charting {

// The position-lines modes, the grouping of one symbol's positions for drawing, and the texts of their tags.
class PositionGrouping {
public:
    // These constants are the canonical spellings: Normalize answers one of them for any input,
    // and Build compares against them.
    static inline const QString Each = QStringLiteral("Each");
    static inline const QString Grouped = QStringLiteral("Grouped");
    static inline const QString Off = QStringLiteral("Off");
    static const QStringList& Modes();
    // The C locale keeps a point as the decimal mark in lot sizes, whatever the user's regional
    // settings.
    static QLocale Inv() { return QLocale::c(); }
    // The spaces are part of the button's text, so changing them changes the joined text and its
    // width.
    static inline const QString TpButton = QStringLiteral("  TP ");
    static inline const QString SlButton = QStringLiteral("  SL ");

    // One open position as the renderer sees it; Y is its entry price's pixel row in the plot.
    struct Entry {
        QString Id;
        bool IsBuy = false;
        double Volume = 0;
        double Price = 0;
        // Unset means unknown, which is not the same as 0: it leaves the amount out of the labels
        // and makes the group's sum unknown.
        std::optional<double> Pnl;
        double Y = 0;
        // Values of 0 or below count as no ticket, and the member label then names the side
        // instead.
        qint64 Ticket = 0;
        bool operator==(const Entry&) const = default;
    };

    // One side's positions drawn as one line; never empty.
    struct Group {
        bool IsBuy = false;
        // Volume, P/L, average price and row are computed from this list on each call, so they
        // cannot go stale when it changes.
        QList<Entry> Members;

        int Count() const { return int(Members.size()); }
        double Volume() const;
        std::optional<double> Pnl() const;
        double AvgPrice() const;
        double Y() const;
        QString Key() const;
        bool operator==(const Group&) const = default;
    };

    static QString Normalize(const QString& mode);
    static QString Migrate(const QString& legacy);
    static QList<Group> Build(const QList<Entry>& entries, const QString& mode);
    static QString Lots(double volume);
    static QString Money(std::optional<double> pnl, const QString& currency);
    static QString Label(const Group& group, int digits);
    static QList<LabelRun> TagRuns(const Group& group);
    static QString Tag(const Group& group) { return LabelRuns::Join(TagRuns(group)); }
    static QList<LabelRun> WithLegButtons(const QList<LabelRun>& runs, bool tp, bool sl);
    static QList<LabelRun> LabelWithPnlRuns(const Group& group, int digits, const QString& currency);
    static QString LabelWithPnl(const Group& group, int digits, const QString& currency) {
        return LabelRuns::Join(LabelWithPnlRuns(group, digits, currency));
    }
    static QList<LabelRun> MemberLabelRuns(const Entry& entry, int digits, const QString& currency);
    static QString MemberLabel(const Entry& entry, int digits, const QString& currency) {
        return LabelRuns::Join(MemberLabelRuns(entry, digits, currency));
    }
};

}  // namespace ondel::charting
