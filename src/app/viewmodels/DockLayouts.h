#pragma once

#include "app/viewmodels/DockViewModel.h"
#include "shared/settings/TerminalSettings.h"

namespace ondel::app {

// The dock's six column layouts in the terminal settings, one entry per layout name.
class DockLayouts {
public:
    static void Save(const DockViewModel& dock, settings::TerminalSettings& settings);
    static void Restore(DockViewModel& dock, const settings::TerminalSettings& settings);
};

}  // namespace ondel::app
