#pragma once

#include "shared/io/Json.h"
#include "shared/io/JsonWriter.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace ondel::fixture {

// A stored file with one member replaced by a value of another kind, for every member of the file (objects' members
// and arrays' items, at every depth) and every kind that member is not. The kind of each member is read from the
// full file as written: true/false a switch, a number without fraction or exponent a whole number, any other number
// a number, a string a text, an array a list, an object an object. The full file must hold no null, so that every
// member shows its kind; null is one more wrong value unless `nullable` says the member may hold it (given the
// member's path, as in the cases' names: `Accounts.h|1.ShowEma`, `GridSymbols[2]`, and its value as written).
struct WrongKindCase {
    QString Path;
    QByteArray Value;   // the JSON put in the member's place
    QByteArray Text;    // the whole file
};

namespace wrongkinds {

inline void Collect(const io::JsonElement& root, const io::JsonElement& at, const QString& path,
                    const std::function<bool(const QString&, const io::JsonElement&)>& nullable, std::vector<WrongKindCase>& out);

inline void WriteReplacing(io::JsonWriter& w, const io::JsonElement& e, const QString& path, const QString& target,
                           const io::JsonElement& with) {
    if (path == target) {
        w.Element(with);
        return;
    }
    if (e.IsObject()) {
        w.BeginObject();
        for (const auto& [name, value] : e.Members()) {
            w.Key(name);
            WriteReplacing(w, value, path.isEmpty() ? name : path + u'.' + name, target, with);
        }
        w.EndObject();
    } else if (e.IsArray()) {
        w.BeginArray();
        const QList<io::JsonElement> items = e.Items();
        for (qsizetype i = 0; i < items.size(); ++i)
            WriteReplacing(w, items[i], path + u'[' + QString::number(i) + u']', target, with);
        w.EndArray();
    } else {
        w.Element(e);
    }
}

inline std::vector<QByteArray> WrongValuesFor(const io::JsonElement& e, bool nullable) {
    std::vector<QByteArray> wrong;
    switch (e.Kind()) {
    case io::JsonKind::True:
    case io::JsonKind::False: wrong = {"1", "0", "1.5", "\"true\"", "[]", "{}"}; break;
    case io::JsonKind::Number: {
        const QByteArray written = e.ToJson();
        const bool whole = !written.contains('.') && !written.contains('e') && !written.contains('E');
        wrong = whole ? std::vector<QByteArray>{"true", "1.5", "\"7\"", "[]", "{}"}
                      : std::vector<QByteArray>{"false", "\"7.5\"", "[]", "{}"};
        break;
    }
    case io::JsonKind::String: wrong = {"true", "7", "7.5", "[]", "{}"}; break;
    case io::JsonKind::Array: wrong = {"true", "7", "\"x\"", "{}"}; break;
    case io::JsonKind::Object: wrong = {"false", "7", "\"x\"", "[]"}; break;
    default: return {};
    }
    if (!nullable)
        wrong.push_back("null");
    return wrong;
}

inline void Collect(const io::JsonElement& root, const io::JsonElement& at, const QString& path,
                    const std::function<bool(const QString&, const io::JsonElement&)>& nullable, std::vector<WrongKindCase>& out) {
    if (!path.isEmpty()) {
        if (at.IsNull() || at.IsUndefined()) {
            ADD_FAILURE() << "the full file holds null at " << path.toStdString() << ": give it a value";
            return;
        }
        for (const QByteArray& value : WrongValuesFor(at, nullable(path, at))) {
            io::JsonWriter w;
            WriteReplacing(w, root, QString(), path, io::ParseJson(value));
            out.push_back({path, value, w.Take()});
        }
    }
    if (at.IsObject()) {
        for (const auto& [name, value] : at.Members())
            Collect(root, value, path.isEmpty() ? name : path + u'.' + name, nullable, out);
    } else if (at.IsArray()) {
        const QList<io::JsonElement> items = at.Items();
        for (qsizetype i = 0; i < items.size(); ++i)
            Collect(root, items[i], path + u'[' + QString::number(i) + u']', nullable, out);
    }
}

}  // namespace wrongkinds

inline std::vector<WrongKindCase> WrongKindCases(const QByteArray& fullFile,
                                                 const std::function<bool(const QString&, const io::JsonElement&)>& nullable) {
    std::vector<WrongKindCase> out;
    const io::JsonElement root = io::ParseJson(fullFile);
    EXPECT_TRUE(root.IsObject()) << "the full file is no JSON object";
    wrongkinds::Collect(root, root, QString(), nullable, out);
    return out;
}

}  // namespace ondel::fixture
