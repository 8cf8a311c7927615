#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

namespace ondel::backoffice {

// The cell and table-head writers both statement pages share.
class StatementHtml {
public:
    // A cell, with its class when one is given; the content is markup already.
    static void Td(QString& out, const QString& content, const QString& cls = QString()) {
        if (cls.isEmpty()) {
            out += QLatin1String("<td>");
        } else {
            out += QLatin1String("<td class=\"");
            out += cls;
            out += QLatin1String("\">");
        }
        out += content;
        out += QLatin1String("</td>");
    }
    // Opens a table with its head row: (title, right-aligned) per column, then the body.
    static void Head(QString& out, std::initializer_list<std::pair<const char*, bool>> columns) {
        out += QLatin1String("<table><thead><tr>");
        for (const auto& [title, numeric] : columns) {
            out += numeric ? QLatin1String("<th class=\"n\">") : QLatin1String("<th>");
            out += QString::fromUtf8(title);
            out += QLatin1String("</th>");
        }
        out += QLatin1String("</tr></thead><tbody>");
    }
};

}  // namespace ondel::backoffice
