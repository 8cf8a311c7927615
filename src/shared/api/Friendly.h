#pragma once

#include <QString>

#include <optional>

namespace ondel::api {

// The user's wording of a server or transport error that is not a trade refusal ("No margin" for the margin
// code, else the plain-sentence mapping with the trading table on).
QString Friendly(const QString& error, const std::optional<QString>& body = std::nullopt);

}  // namespace ondel::api
