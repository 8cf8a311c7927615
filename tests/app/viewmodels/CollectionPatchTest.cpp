/*
 * Runs CollectionPatch::Sync over an observable list and checks that it reaches the wanted order
 * by single row removals and inserts, never by a reset in the test that watches for one. Sync
 * returns the number of those edits, so the tests can pin down the cost as well as the result.
 * Items are matched by pointer, and kept items stay the same instance.
 */
#include "app/viewmodels/CollectionPatch.h"
#include "app/viewmodels/ObjectListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ondel::app;

namespace {

struct Item : QObject {
    explicit Item(QString n) : Name(std::move(n)) {}
    QString Name;
};
using P = std::shared_ptr<Item>;

P Make(const char* name) { return std::make_shared<Item>(QString::fromLatin1(name)); }

QStringList Names(const ObjectList<Item>& list) {
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out.append(list.Raw(i)->Name);
    return out;
}

// The list comes first because the tester and the spies take its address when they are
// constructed.
struct Patched {
    ObjectList<Item> list;
    QAbstractItemModelTester tester{&list, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QSignalSpy inserted{&list, &QAbstractItemModel::rowsInserted};
    QSignalSpy removed{&list, &QAbstractItemModel::rowsRemoved};
    QSignalSpy reset{&list, &QAbstractItemModel::modelReset};

    explicit Patched(const QList<P>& start) {
        for (const P& p : start)
            list.Append(p);
        // Forgets the rows appended for the start state, so the counts cover Sync alone.
        inserted.clear();
        removed.clear();
    }
};

}  // namespace

TEST(CollectionPatch, EqualListsChangeNothing) {
    const P a = Make("A"), b = Make("B");
    Patched t({a, b});
    EXPECT_EQ(CollectionPatch::Sync(t.list, QList<P>{a, b}), 0);
    EXPECT_EQ(t.inserted.size() + t.removed.size(), 0);
}

TEST(CollectionPatch, EmptyingAndFillingGoOneRowAtATime) {
    const P a = Make("A"), b = Make("B"), c = Make("C");
    Patched t({a, b, c});
    EXPECT_EQ(CollectionPatch::Sync(t.list, QList<P>{}), 3);
    ASSERT_EQ(t.removed.size(), 3);
    // Argument 1 of the row signals is the first row affected; 0 is the parent index.
    EXPECT_EQ(t.removed.at(0).at(1).toInt(), 2);  // last first
    EXPECT_EQ(t.removed.at(2).at(1).toInt(), 0);
    EXPECT_EQ(CollectionPatch::Sync(t.list, QList<P>{a, b, c}), 3);
    EXPECT_EQ(Names(t.list), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(t.reset.size(), 0);
}

TEST(CollectionPatch, AnItemMovedForwardCostsTheItemsBeforeIt) {
    const P a = Make("A"), b = Make("B"), c = Make("C");
    Patched t({a, b, c});
    // C is found two places ahead, so B and A are removed in front of it and put back behind it: 2
    // removals + 2 inserts = 4.
    EXPECT_EQ(CollectionPatch::Sync(t.list, QList<P>{c, a, b}), 4);
    EXPECT_EQ(Names(t.list), (QStringList{"C", "A", "B"}));
    ASSERT_EQ(t.removed.size(), 2);
    EXPECT_EQ(t.removed.at(0).at(1).toInt(), 1);  // B, then A
    EXPECT_EQ(t.removed.at(1).at(1).toInt(), 0);
    ASSERT_EQ(t.inserted.size(), 2);
    EXPECT_EQ(t.inserted.at(0).at(1).toInt(), 1);
    EXPECT_EQ(t.inserted.at(1).at(1).toInt(), 2);
    EXPECT_EQ(t.list.Raw(0), c.get());  // kept instance
}

TEST(CollectionPatch, RemovesAndAppendsSingleItems) {
    const P a = Make("A"), b = Make("B"), c = Make("C"), d = Make("D");
    Patched t({a, b, c});
    EXPECT_EQ(CollectionPatch::Sync(t.list, QList<P>{a, c}), 1);
    EXPECT_EQ(Names(t.list), (QStringList{"A", "C"}));
    Patched u({a, b});
    EXPECT_EQ(CollectionPatch::Sync(u.list, QList<P>{a, b, d}), 1);
    EXPECT_EQ(u.inserted.at(0).at(1).toInt(), 2);
}

TEST(CollectionPatch, DefaultMatchIsIdentityNotEqualValue) {
    const P a = Make("A");
    Patched t({a});
    const P twin = Make("A");
    // The same name in another object is no match: the old item goes and the twin comes in, two
    // edits.
    EXPECT_EQ(CollectionPatch::Sync(t.list, QList<P>{twin}), 2);
    EXPECT_EQ(t.list.Raw(0), twin.get());
}

TEST(CollectionPatch, LooksAtMostSixtyThreeItemsAhead) {
    const P a = Make("A"), b = Make("B");
    QList<P> middle;
    // 70 fillers place B 71 positions after A, beyond the search range. Sync therefore inserts B
    // at the front as if it were new, finds A and the fillers in place, and removes the old B at
    // the end: 2 edits instead of the 142 that clearing the way to it would take.
    for (int i = 0; i < 70; ++i)
        middle.append(Make("x"));
    Patched t(QList<P>{a} + middle + QList<P>{b});
    const QList<P> fresh = QList<P>{b, a} + middle;
    EXPECT_EQ(CollectionPatch::Sync(t.list, fresh), 2);
    EXPECT_EQ(t.list.Count(), 72);
    EXPECT_EQ(t.list.Raw(0), b.get());
    EXPECT_EQ(t.list.Raw(1), a.get());
}
