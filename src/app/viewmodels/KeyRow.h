#pragma once

#include <QMetaType>
#include <QString>

namespace ondel::app {

// A label and value with a colour key: the market-session rows and the symbol specification's rows.
struct KeyRow {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER Label FINAL)
    Q_PROPERTY(QString value MEMBER Value FINAL)
    Q_PROPERTY(QString colorKey MEMBER ColorKey FINAL)
public:
    QString Label;
    QString Value;
    QString ColorKey;

    bool operator==(const KeyRow&) const = default;
};

}  // namespace ondel::app

Q_DECLARE_METATYPE(ondel::app::KeyRow)
