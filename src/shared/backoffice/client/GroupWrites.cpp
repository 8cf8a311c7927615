/*
 * Raises the group-written signal and turns a receiver's exception into a logged warning; directly
 * connected receivers after the thrower miss that signal.
 */
#include "shared/backoffice/client/GroupWrites.h"

#include <QtGlobal>

#include <exception>

namespace ondel::backoffice {

void GroupWrites::Announce() {
    try {
        emit GroupsWritten();
    } catch (const std::exception& e) {
        qWarning("a group-write receiver failed: %s", e.what());
    } catch (...) {
        qWarning("a group-write receiver failed");
    }
}

}  // namespace ondel::backoffice
