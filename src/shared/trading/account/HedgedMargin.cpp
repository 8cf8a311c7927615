/*
 * Sums the legs of each symbol into one book, then charges every book through BookMargin. FindBook
 * gives each leg its book, and charging waits for the last leg because netting needs both full
 * sides. The working storage is per thread, so concurrent calls share none of it.
 */
#include "shared/trading/account/HedgedMargin.h"

#include <QHash>

#include <vector>

namespace ondel::trading {
namespace {

struct Book {
    QString Symbol;
    double BuyVolume = 0;
    double BuyMargin = 0;
    double SellVolume = 0;
    double SellMargin = 0;
    double Pct = 0;
};

struct Slot {
    quint64 Run = 0;
    int Index = 0;
};

// Kept per thread between calls: entries of earlier calls are told apart by their run number instead
// of clearing the map, so a warm call allocates nothing.
struct Scratch {
    std::vector<Book> Books;  // in first-seen order
    QHash<QString, Slot> ByExactName;
    quint64 Run = 0;
};

int FindBook(Scratch& s, const HedgedMargin::Leg& leg) {
    Slot& slot = s.ByExactName[leg.Symbol];
    // A matching run means this exact spelling was resolved earlier in the call. The scan runs
    // once per new spelling, so EURUSD and eurusd hold two slots with one index.
    if (slot.Run == s.Run)
        return slot.Index;
    int index = -1;
    for (int i = 0; i < static_cast<int>(s.Books.size()); ++i) {
        if (s.Books[i].Symbol.compare(leg.Symbol, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        index = static_cast<int>(s.Books.size());
        s.Books.push_back({leg.Symbol, 0, 0, 0, 0, leg.HedgedMarginPct});
    }
    slot = {s.Run, index};
    return index;
}

}  // namespace

double HedgedMargin::UsedMargin(const QList<Leg>& legs) {
    thread_local Scratch scratch;
    scratch.Books.clear();
    // Raised before any lookup, because a fresh slot holds run 0 and would otherwise pass as a hit
    // on index 0.
    ++scratch.Run;
    if (scratch.ByExactName.size() > 4096)
        scratch.ByExactName.clear();
    for (const Leg& leg : legs) {
        Book& book = scratch.Books[FindBook(scratch, leg)];
        if (leg.IsBuy) {
            book.BuyVolume += leg.Volume;
            book.BuyMargin += leg.Margin;
        } else {
            book.SellVolume += leg.Volume;
            book.SellMargin += leg.Margin;
        }
    }
    double total = 0;
    // Buy 2 lots at margin 200 against sell 1 lot at 100 with 50 percent: matched is 100, giving
    // 200 * 50 / 200 + 100 = 150.
    for (const Book& b : scratch.Books)
        total += BookMargin(b.BuyVolume, b.BuyMargin, b.SellVolume, b.SellMargin, b.Pct);
    return total;
}

}  // namespace ondel::trading
