#pragma once

#include "shared/io/Json.h"

#include <QByteArray>

// A test's JSON text as the root element of its own document.
inline ondel::io::JsonElement J(const char* text) { return ondel::io::ParseJson(QByteArray(text)); }
// The value of member "v" of a one-member object: the form most field cases are written in.
inline ondel::io::JsonElement V(const char* valueText) {
    return ondel::io::ParseJson(QByteArray("{\"v\":") + valueText + "}")[u"v"];
}
