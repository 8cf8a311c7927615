#pragma once

#include <QString>

namespace ondel::app {

// A volume in lots as journal lines and trade texts write it.
inline QString LotsText(double volume) { return QString::number(volume, 'f', 2); }

}  // namespace ondel::app
