#include "app/viewmodels/CommentText.h"

namespace ondel::app {

namespace {

bool IsBidiControl(char32_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F;
}

}  // namespace

QString CommentText::Clean(const QString& text) {
    QString out;
    out.reserve(qMin<qsizetype>(text.size(), MaxLength));
    int kept = 0;
    for (qsizetype i = 0; i < text.size() && kept < MaxLength; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(text.at(++i));
            ++kept;
            continue;
        }
        if (c.isSurrogate())
            continue;
        const auto category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line || category == QChar::Separator_Paragraph ||
            IsBidiControl(c.unicode()))
            continue;
        out.append(c);
        ++kept;
    }
    return out;
}

}  // namespace ondel::app
