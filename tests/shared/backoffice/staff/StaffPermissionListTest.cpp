/*
 * These tests cover the staff permission list: how the server's answer is parsed, how labels are
 * looked up, and how the list behaves when threads replace it during reads. The list is one static
 * value for the whole process, so the tests that publish a list empty it again at the end; one
 * left behind would change results elsewhere. Parsing is separate from publishing: Parse only
 * returns items, and Set makes a list current.
 */
#include "shared/backoffice/staff/StaffPermissionList.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include <atomic>

namespace ondel::backoffice {
namespace {

using PermissionItem = StaffPermissionList::Item;

TEST(StaffPermissionListTest, ParseKeepsTheFirstOfEachKeyChecklistFirst) {
    // "other" stands first in the JSON on purpose, to show that the checklist leads the result
    // whatever the order of the input. The first piece needs the J delimiter because its label
    // contains a bracket followed by a quote, which would end a plain raw string.
    const auto items = StaffPermissionList::Parse(io::ParseJson(QByteArray(
        R"J({"other":[{"key":"AUDIT_VIEW","label":"Audit log (read)"},{"key":"KYC_REVIEW","label":"again"},{"label":"no key"},)J"
        R"({"key":7},"KEY_AS_TEXT",{"key":"REPORTS_VIEW","label":""}],)"
        R"("checklist":[{"key":"KYC_REVIEW","label":"KYC review"},{"key":"CLIENT_MONEY"},{"key":""},{"key":"kyc_review","label":"lower"}]})")));
    // KYC_REVIEW occurs in both parts and the checklist entry wins. Keys differing only in case
    // are separate items. A missing or empty label becomes the key, while entries with no key, an
    // empty key, a number as key or plain text are dropped.
    EXPECT_EQ(items, (QList<PermissionItem>{{QStringLiteral("KYC_REVIEW"), QStringLiteral("KYC review"), true},
                                  {QStringLiteral("CLIENT_MONEY"), QStringLiteral("CLIENT_MONEY"), true},
                                  {QStringLiteral("kyc_review"), QStringLiteral("lower"), true},
                                  {QStringLiteral("AUDIT_VIEW"), QStringLiteral("Audit log (read)"), false},
                                  {QStringLiteral("REPORTS_VIEW"), QStringLiteral("REPORTS_VIEW"), false}}));
    // An "other" that is not an array is ignored just like a missing one, without losing the
    // checklist.
    for (const char* answer : {R"({"checklist":[{"key":"A"}],"other":{"key":"B"}})", R"({"checklist":[{"key":"A"}]})"})
        EXPECT_EQ(StaffPermissionList::Parse(io::ParseJson(QByteArray(answer))), (QList<PermissionItem>{{QStringLiteral("A"), QStringLiteral("A"), true}}))
            << answer;
    for (const char* answer : {"[]", "null", "\"checklist\"", "{}"})
        EXPECT_TRUE(StaffPermissionList::Parse(io::ParseJson(QByteArray(answer))).isEmpty()) << answer;
}

TEST(StaffPermissionListTest, LabelsComeFromTheCurrentList) {
    // Start from a known empty list, whatever ran earlier in this process.
    StaffPermissionList::Set({});
    EXPECT_FALSE(StaffPermissionList::Loaded());
    EXPECT_EQ(StaffPermissionList::Label(QStringLiteral("AUDIT_VIEW")), QStringLiteral("AUDIT_VIEW"));
    StaffPermissionList::Set({{QStringLiteral("AUDIT_VIEW"), QStringLiteral("Audit log"), false}});
    EXPECT_TRUE(StaffPermissionList::Loaded());
    EXPECT_EQ(StaffPermissionList::Label(QStringLiteral("AUDIT_VIEW")), QStringLiteral("Audit log"));
    // Lookup is case-sensitive, and a key that is not found is returned as given.
    EXPECT_EQ(StaffPermissionList::Label(QStringLiteral("audit_view")), QStringLiteral("audit_view"));
    StaffPermissionList::Set({});
}

// Writers on a thread pool replace the list while this thread reads it: every read sees one whole list. Run it
// under ThreadSanitizer to check the publication itself.
TEST(StaffPermissionListTest, ReadersSeeWholeListsWhileWritersReplaceThem) {
    // One thread for each writer. Each writer loops until stopped, so with fewer threads some
    // would not start until the reading was over.
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    std::atomic<bool> stop{false};
    QList<QFuture<void>> writers;
    for (int w = 0; w < 4; ++w)
        writers.append(QtConcurrent::run(&pool, [w, &stop] {
            for (int round = 0; !stop.load(); ++round) {
                // A list of n items, each labelled n: a reader that saw a mix would find a label other than its size.
                const int n = 1 + (w + round) % 7;
                QList<PermissionItem> items;
                for (int i = 0; i < n; ++i)
                    items.append({QStringLiteral("P%1").arg(i), QString::number(n), i % 2 == 0});
                StaffPermissionList::Set(std::move(items));
                // Every fifth round also publishes an empty list, so that readers meet the
                // unloaded state as well.
                if (round % 5 == 0)
                    StaffPermissionList::Set({});
            }
        }));
    int torn = 0, reads = 0;
    for (; reads < 20000; ++reads) {
        // Takes one list and keeps it for the whole check. Calling Current again inside the loop
        // could compare items with the size of a newer list.
        const QList<PermissionItem> seen = StaffPermissionList::Current();
        for (const PermissionItem& item : seen)
            torn += item.Label != QString::number(seen.size()) ? 1 : 0;
        // This is a second, independent read, so its label may come from another list than the one
        // in seen. Only two outcomes are valid: the key itself when the list is empty, or a number
        // of at least 1.
        const QString label = StaffPermissionList::Label(QStringLiteral("P0"));
        torn += label != u"P0" && label.toInt() < 1 ? 1 : 0;
    }
    // Must be set before waiting, or the writers never end. The wait is needed too, because they
    // hold a reference to stop, a local variable.
    stop = true;
    for (QFuture<void>& f : writers)
        f.waitForFinished();
    EXPECT_EQ(torn, 0);
    StaffPermissionList::Set({});
}

}  // namespace
}  // namespace ondel::backoffice
