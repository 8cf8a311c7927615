#include "shared/backoffice/dealing/CloseReasonLabel.h"

namespace ondel::backoffice {

QString CloseReasonLabel::Display(const QString& reason) {
    for (const QLatin1StringView prefix : {QLatin1StringView("Stop loss hit"), QLatin1StringView("Take profit hit"), QLatin1StringView("Stop-out")})
        if (reason.startsWith(prefix) && QStringView(reason).mid(prefix.size()).startsWith(Tag))
            return reason.left(prefix.size()) + reason.mid(prefix.size() + Tag.size());
    return reason;
}

}  // namespace ondel::backoffice
