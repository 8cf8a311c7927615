#pragma once

#include <QString>

namespace ondel::backoffice {

// A close reason as staff read it: the automatic closes lose their " (automatic)" tag.
class CloseReasonLabel {
public:
    static inline const QString Tag = QStringLiteral(" (automatic)");
    static QString Display(const QString& reason);
};

}  // namespace ondel::backoffice
