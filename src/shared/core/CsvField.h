#pragma once

#include <QString>
#include <QStringView>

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
        if (!quote) {
            out += text;
            return;
        }
        out += u'"';
        for (const QChar c : text) {
            if (c == u'"')
                out += u'"';
            out += c;
        }
        out += u'"';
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
        out += u'"';
        for (const QChar c : text) {
            if (c == u'"')
                out += u'"';
            out += c;
        }
        out += u'"';
        return out;
    }
};

}  // namespace ondel::core
