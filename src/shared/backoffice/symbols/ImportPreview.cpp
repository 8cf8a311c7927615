#include "shared/backoffice/symbols/ImportPreview.h"

#include "shared/backoffice/records/BoFields.h"

#include <algorithm>

namespace ondel::backoffice {

using io::JsonElement;

QString ImportRowView::Verdict() const {
    if (!Ok)
        return QStringLiteral("Not imported");
    if (Action == u"create")
        return QStringLiteral("To add");
    if (Action == u"update")
        return QStringLiteral("To update");
    return QStringLiteral("No change");
}

int ImportPreview::Count(bool ok, const QString& action) const {
    return int(std::count_if(Rows.cbegin(), Rows.cend(), [&](const ImportRowView& r) { return r.Ok == ok && r.Action == action; }));
}

int ImportPreview::Errors() const {
    return int(std::count_if(Rows.cbegin(), Rows.cend(), [](const ImportRowView& r) { return !r.Ok; }));
}

QString ImportPreview::Summary() const {
    return QStringLiteral("%1 to add · %2 to update · %3 unchanged · %4 with errors").arg(Adds()).arg(Updates()).arg(Unchanged()).arg(Errors());
}

QString ImportPreview::AppliedSummary() const {
    return QStringLiteral("%1 added · %2 updated · %3 unchanged · %4 not imported").arg(Adds()).arg(Updates()).arg(Unchanged()).arg(Errors());
}

ImportPreview ImportPreview::FromJson(const JsonElement& root) {
    ImportPreview p;
    if (!root.IsObject())
        return p;
    p.Rows = bo::ItemsOf<ImportRowView>(root.Get(u"rows"), [](const JsonElement& item) {
        ImportRowView r;
        r.Line = bo::Int(item.Get(u"line"));
        r.Symbol = bo::Str(item.Get(u"symbol"));
        r.Action = bo::Str(item.Get(u"action"), QStringLiteral("skip"));
        r.Ok = bo::Flag(item.Get(u"ok"));
        for (const JsonElement& e : item.Get(u"errors").Items())
            if (e.IsString())
                r.Errors.append(e.String());
        return r;
    });
    return p;
}

}  // namespace ondel::backoffice
