#include "shared/api/ApiResult.h"

namespace ondel::api::detail {

std::optional<int> HeaderInt(const ApiHeaders& headers, const QString& name) {
    const auto it = headers.constFind(name);
    if (it == headers.cend())
        return std::nullopt;
    const QString text = it->trimmed();
    bool ok = false;
    // Decimal digits with an optional leading sign; toInt rejects fractions, letters and overflow.
    const int value = text.toInt(&ok, 10);
    if (!ok || text.isEmpty() || text.contains(u' '))
        return std::nullopt;
    return value;
}

}  // namespace ondel::api::detail
