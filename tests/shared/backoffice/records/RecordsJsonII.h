#pragma once

#include "RecordsJson.h"

// A JSON text built in the test, as the root element of its own document.
inline ondel::io::JsonElement J(const QByteArray& text) { return ondel::io::ParseJson(text); }
