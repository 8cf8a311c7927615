#pragma once

#include <QByteArray>
#include <QString>

namespace ondel::io {

// Empties a string that held a secret (a password, a session cookie). When this string is the only holder of
// its characters they are overwritten with zeros first, and the zeroed buffer stays with the string; a copy
// shared with others is only let go, so that no other holder's value changes under it.
void Wipe(QString& secret);
void Wipe(QByteArray& secret);

}  // namespace ondel::io
