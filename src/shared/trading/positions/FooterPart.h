#pragma once

#include <QList>
#include <QString>

namespace ondel::trading {

// A labelled figure of a footer or summary; Sep is written before it when parts are joined.
struct FooterPart {
    QString Label;
    QString Value;
    QString Tone;
    QString Sep;
    bool operator==(const FooterPart&) const = default;
};

// A run of a footer value in one colour: "default", "buy" or "sell".
struct FooterSeg {
    QString Text;
    QString ColorKey;
    bool operator==(const FooterSeg&) const = default;
};

// One cell of a dock footer.
struct FooterCell {
    QString Label;
    QString Value;
    QString Tone;
    bool Divider = false;

    QList<FooterSeg> Segments() const;
    bool operator==(const FooterCell&) const = default;
};

}  // namespace ondel::trading
