#pragma once

#include <QString>

// Random text for session tokens, tickets and pending tokens.
QString RandomToken(int bytes = 24);
// Equal texts in time that does not depend on where they differ.
bool SameSecret(const QString& a, const QString& b);
