#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

namespace ondel::core {

// CSV fields written as RFC 4180 readers expect them.
class CsvField {
public:
    // The text between double quotes, inner quotes doubled, only when it holds a comma, a quote, CR or LF;
    // otherwise unchanged. Blanks never cause quoting.
    static void AppendWhenNeeded(QString& out, QStringView text) {
        bool quote = false;
        for (const QChar c : text)
            if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') {
                quote = true;
                break;
            }
        if (quote)
            AppendQuoted(out, text);
        else
            out += text;
    }
    static QString WhenNeeded(QStringView text) {
        QString out;
        AppendWhenNeeded(out, text);
        return out;
    }
    // Always between double quotes, inner quotes doubled.
    static QString Quoted(QStringView text) {
        QString out;
        out.reserve(text.size() + 2);
        AppendQuoted(out, text);
        return out;
    }
    static void AppendQuoted(QString& out, QStringView text) {
        out += u'"';
        for (const QChar c : text) {
            if (c == u'"')
                out += u'"';
            out += c;
        }
        out += u'"';
    }
    // Fields already written as fields, joined with "," and ended by eol.
    static void AppendLine(QString& out, std::initializer_list<QString> fields, QLatin1StringView eol) {
        bool first = true;
        for (const QString& f : fields) {
            if (!first)
                out += u',';
            first = false;
            out += f;
        }
        out += eol;
    }
};

}  // namespace ondel::core
