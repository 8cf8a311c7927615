#pragma once

#include <QString>

#include <utility>

namespace ondel::client {

// The two halves of the status-bar line: the broker or brand, and the message.
class StatusLine {
public:
    static std::pair<QString, QString> Split(const QString& text);
    static std::pair<QString, QString> Compose(const QString& text, const QString& brandName);
    static bool ShowsBrand(const QString& text) { return !Split(text).first.isEmpty(); }
};

}  // namespace ondel::client
