#pragma once

#include "BackOfficeSupport.h"

#include <QHash>

#include <functional>
#include <vector>

namespace ondel::test {

// One operation of a table test: what the server must have received, and the call with its own checks.
// "{name}" in Target and Body stands for a value an earlier row put into the table's values; a Body "keys:a,b"
// asks only for the body's member names, in that order.
struct OpsRow {
    QString Method;
    QString Target;
    QString Body;
    std::function<void()> Run;
};

// Runs the rows in order on a cleared request log, then compares the log with them one by one.
inline void RunOpsTable(StaffBroker& broker, const std::vector<OpsRow>& rows, const QHash<QString, QString>& values) {
    broker.ClearRequests();
    for (const OpsRow& row : rows) {
        SCOPED_TRACE((row.Method + u' ' + row.Target).toStdString());
        row.Run();
    }
    const auto fill = [&values](QString text) {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            text.replace(u'{' + it.key() + u'}', it.value());
        return text;
    };
    const auto log = broker.Requests();
    ASSERT_EQ(log.size(), qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].Target.toStdString());
        EXPECT_EQ(log[qsizetype(i)].Method, rows[i].Method);
        EXPECT_EQ(log[qsizetype(i)].Target, fill(rows[i].Target));
        if (rows[i].Body.startsWith(u"keys:"))
            EXPECT_EQ(io::ParseJson(log[qsizetype(i)].Body.toUtf8()).Names().join(u','), rows[i].Body.mid(5));
        else
            EXPECT_EQ(log[qsizetype(i)].Body, fill(rows[i].Body));
    }
}

}  // namespace ondel::test
