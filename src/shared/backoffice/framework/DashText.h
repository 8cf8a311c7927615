/*
 * Keeps the wording of the home dashboard in one place and declares the static helpers that turn
 * figures, audit rows and menu targets into what it shows. The constants are shared by whoever
 * includes the header, so a changed word changes at each use. For the activity feed, Filter
 * returns the list type that Group takes, so rows are narrowed first and folded last; Group yields
 * Line values, which Filter can't take back. The menu helpers receive a predicate over screen
 * codes from their caller.
 */
#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/records/FundsRequest.h"
#include "shared/backoffice/records/ManageAccount.h"
#include "shared/backoffice/records/ManageAuditRow.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace ondel::backoffice {

// The home dashboard's words, tiles and number formats.
class DashText {
public:
    static constexpr int MoneyDebounceMs = 300;
    // Matches the ten K captions further down and the tile indexes 0 to 9. A tile added or removed
    // also needs its caption and its entries in TileScreens and Tips, or the entries after it
    // shift to the wrong tile.
    static constexpr int Tiles = 10;
    static inline const QString ExclInternal = QStringLiteral("EXCL. INTERNAL");
    static inline const QString Attention = QStringLiteral("NEEDS ATTENTION");
    static inline const QString Book = QStringLiteral("OPEN BOOK");
    static inline const QString Approvals = QStringLiteral("APPROVALS");
    static inline const QString Flow = QStringLiteral("DEPOSITS VS WITHDRAWALS \u00B7 7D");
    static inline const QString FlowChartTitle = QStringLiteral("Deposits and withdrawals per day");
    static inline const QString Activity = QStringLiteral("STAFF ACTIVITY");
    static inline const QString AllClients = QStringLiteral("ALL CLIENTS IN CLI \u203A");
    static inline const QString NothingAttention = QStringLiteral("Nothing pending");
    static inline const QString NothingWaiting = QStringLiteral("Nothing pending");
    // Spells out the seven days that Flow shortens to 7D. The period is plain text in both, so a
    // change of one needs the other.
    static inline const QString NoFlow = QStringLiteral("No deposits or withdrawals in the last 7 days");
    static inline const QString NoPositions = QStringLiteral("No open client positions");
    static inline const QString NoActivity = QStringLiteral("No staff activity");
    static inline const QString NoActivityAll = QStringLiteral("No activity");
    static inline const QString HedgeExcluded = QStringLiteral("hedge account excluded");
    static inline const QString CloseToStopOut = QStringLiteral("Close to stop-out");
    static inline const QString NoLp = QStringLiteral("A-book \u00B7 not connected");
    static inline const QString NoLpShort = QStringLiteral("Not connected");

    static inline const QString Account = QStringLiteral("ACCOUNT");
    static inline const QString Client = QStringLiteral("CLIENT");
    static inline const QString Group = QStringLiteral("GROUP");
    static inline const QString Balance = QStringLiteral("BALANCE");
    static inline const QString Equity = QStringLiteral("EQUITY");
    static inline const QString Open = QStringLiteral("OPEN (LOTS)");
    static inline const QString Pl = QStringLiteral("FLOATING P/L");
    static inline const QString Ccy = QStringLiteral("CCY");
    static inline const QString Margin = QStringLiteral("MARGIN LEVEL (%)");
    static inline const QString Why = QStringLiteral("FLAGS");
    static inline const QString Symbol = QStringLiteral("SYMBOL");
    static inline const QString Buy = QStringLiteral("BUY");
    static inline const QString Sell = QStringLiteral("SELL");
    static inline const QString Net = QStringLiteral("NET");
    static inline const QString ClientPl = QStringLiteral("CLIENT P/L");
    static inline const QString Type = QStringLiteral("TYPE");
    static inline const QString Amount = QStringLiteral("AMOUNT");
    static inline const QString Status = QStringLiteral("STATUS");
    static inline const QString Waiting = QStringLiteral("WAITING SINCE");
    static inline const QString ActionHeader;

    static inline const QStringList Chips{QStringLiteral("ALL"),    QStringLiteral("MARGIN"), QStringLiteral("RISK FLAGS"),
                                          QStringLiteral("KYC"),    QStringLiteral("NEW 7D"), QStringLiteral("LARGE POSITION")};
    // STAFF comes first here while ALL comes first in Chips, so position 0 does not mean
    // unfiltered in both lists. Filter takes its chip as text, so a reworded entry has to be
    // checked against that method too.
    static inline const QStringList ActivityChips{QStringLiteral("STAFF"), QStringLiteral("ALL")};

    // The 7D is part of the caption, unlike the range label that DashInsightText::Label makes from
    // its argument, so another period needs another caption.
    static inline const QString KNet = QStringLiteral("NET DEPOSITS \u00B7 7D");
    static inline const QString KDep30 = QStringLiteral("DEPOSITS \u00B7 30D");
    static inline const QString KWdr = QStringLiteral("WITHDRAWALS WAITING");
    static inline const QString KVurizes = QStringLiteral("ACTIVE VURIZES");
    static inline const QString KVolume = QStringLiteral("OPEN VOLUME");
    static inline const QString KBook = QStringLiteral("BROKER P/L");
    static inline const QString KCalls = QStringLiteral("MARGIN CALLS");
    static inline const QString KNew = QStringLiteral("NEW CLIENTS \u00B7 7D");
    static inline const QString KDealer = QStringLiteral("WAITING FOR DEALER");
    static inline const QString KFlags = QStringLiteral("RISK FLAGS");
    // The screen a click on each tile opens, and each tile's tool tip, by tile index.
    static const QStringList& TileScreens();
    // Both calls hand out a whole list, and indexing a QStringList out of range is undefined in a
    // release build. TipFor is the one that answers for a bad index.
    static const QStringList& Tips();

    // The tile's tip under a dashboard scope; empty for an index outside 0 to 9.
    static QString TipFor(int tile, const QString& scope);
    static int TilesPerRow(double width);
    static bool IsMoneyEvent(const QString& family, const QString& type);
    static QString TypeText(const QString& type);
    static QString FundsState(bool markedSent);
    // "5 Mar" of a server time stamp; the text itself when it does not read.
    static QString FlowDay(const QString& text);
    static QString Money(double x);
    static QString Signed(double x);
    static QString Lots(double x);
    // Two decimals, halves to even, "+" or "−" before a non-zero result.
    static QString SignedLots(double x);
    static QString TotalsCcy(const QList<ManageAccount>& accounts);
    static QString WithCcy(const QString& text, const QString& ccy);
    // One total per currency, summed exactly, USD first: "1,200.00 USD · 5.00 EUR".
    static QString PerCurrency(const QList<std::pair<QString, double>>& amounts);
};

// The staff activity feed: audit rows classified, toned and with runs of mark-read rows folded.
class DashActivity {
public:
    static inline const QString MarkedReadLabel = QStringLiteral("Marked notification read");

    // One feed entry. A row that stands alone keeps Count at 1; a folded run has room for a single
    // Row and tells its size through Count.
    struct Line {
        ManageAuditRow Row;
        int Count = 1;

        QString Label() const;
        QString Entity() const;
        // Compares Row and Count, so a run that grows from 3 to 4 rows is a different line even
        // with the same Row. ManageAuditRow must itself be comparable with ==, or this operator is
        // deleted.
        bool operator==(const Line&) const = default;
    };

    static QString Kind(const ManageAuditRow& row);
    static QString Tone(const ManageAuditRow& row);
    static bool IsStaff(const ManageAuditRow& row);
    static QList<ManageAuditRow> Filter(const QList<ManageAuditRow>& rows, const QString& chip);
    static bool IsMarkedRead(const ManageAuditRow& row);
    static QList<Line> Group(const QList<ManageAuditRow>& rows);
};

// The dashboard's menus of a symbol row and of a funds request.
class DashMenu {
public:
    using InMenu = std::function<bool(const QString& code)>;
    // The predicate comes from the caller in all three methods, so the class needs no menu object
    // of its own. Calling an empty std::function throws std::bad_function_call, so pass a real
    // one.
    static EntityMenuItem Nav(const QString& id, const QString& label, const QString& code, const InMenu& inMenu, bool primary);
    static EntityMenuDef Symbol(const QString& symbol, const InMenu& inMenu);
    static EntityMenuDef Funds(const FundsRequest& request, const QString& currency, const InMenu& inMenu);
};

}  // namespace ondel::backoffice
