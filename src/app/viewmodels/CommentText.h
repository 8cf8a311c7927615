#pragma once

#include <QString>

namespace ondel::app {

// A position comment as it may be stored, sent or journalled: no control characters (they could break
// a journal line or reorder what is shown) and no longer than a cell can sensibly hold.
class CommentText {
public:
    static constexpr int MaxLength = 120;

    static QString Clean(const QString& text);
};

}  // namespace ondel::app
