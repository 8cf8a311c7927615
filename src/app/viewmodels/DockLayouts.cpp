/*
 * Copies column layouts between dock and settings by layout name; saving leaves entries under
 * other names alone.
 */
#include "app/viewmodels/DockLayouts.h"

namespace ondel::app {

void DockLayouts::Save(const DockViewModel& dock, settings::TerminalSettings& settings) {
    for (const auto& layout : dock.Layouts())
        settings.TableColumns.insert(layout->Name(), layout->Save());
}

void DockLayouts::Restore(DockViewModel& dock, const settings::TerminalSettings& settings) {
    for (const auto& layout : dock.Layouts()) {
        const auto it = settings.TableColumns.constFind(layout->Name());
        // A name with no saved entry still reaches Load, as nullopt, rather than being skipped.
        layout->Load(it == settings.TableColumns.constEnd() ? std::nullopt : std::optional(*it));
    }
}

}  // namespace ondel::app
