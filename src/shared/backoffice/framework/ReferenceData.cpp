/*
 * Turns the scope word of a configuration change into refreshes of the lists registered with the
 * hub. An event passes the type check, then the broker check, then the scope lookup, and Run
 * starts each remaining list's refresh without waiting for its end. A reconnect skips those checks
 * and runs every registered list.
 */
#include "shared/backoffice/framework/ReferenceData.h"

namespace ondel::backoffice {

bool ReferenceScopes::TerminalMatters(const QString& scope) {
    // The null string matches any blank scope, so an unnamed change counts. "risk" is here
    // although For gives it no list; "dealing", "lps" and "permissions" are the reverse.
    static const QStringList terminal{QString(), "risk", "groups", "pricing", "symbols", "settings", "sessions"};
    return terminal.contains(scope.trimmed().toLower());
}

QList<RefTable> ReferenceScopes::For(const QString& scope) {
    const QString s = scope.trimmed().toLower();
    if (s.isEmpty())
        return {RefTable::Groups, RefTable::Symbols, RefTable::AccountTypes, RefTable::Staff, RefTable::Lps};
    if (s == u"symbols" || s == u"sessions")
        return {RefTable::Symbols};
    if (s == u"settings")
        return {RefTable::Groups, RefTable::AccountTypes};
    if (s == u"pricing")
        return {RefTable::Symbols, RefTable::AccountTypes};
    if (s == u"groups")
        return {RefTable::Groups};
    if (s == u"permissions")
        return {RefTable::Staff};
    if (s == u"dealing" || s == u"lps")
        return {RefTable::Lps};
    return {};
}

void ReferenceHub::Register(RefTable table, Refresh refresh) {
    bool replaced = false;
    for (auto& [t, f] : _tables) {
        if (t == table) {
            // Copied, not moved, because the loop goes on and the parameter is still named after
            // it.
            f = refresh;
            replaced = true;
        }
    }
    if (!replaced)
        _tables.append({table, std::move(refresh)});
    if (!_count.contains(table))
        _count.insert(table, 0);
}

QList<RefTable> ReferenceHub::OnConfigChanged(const QString& eventBrokerId, const QString& scope) {
    // A change is dropped only when both ids are known and differ; if either is empty it is
    // treated as ours.
    if (!_brokerId.isEmpty() && !eventBrokerId.isEmpty() && eventBrokerId != _brokerId)
        return {};
    QList<RefTable> touched;
    for (const RefTable t : ReferenceScopes::For(scope)) {
        for (const auto& entry : _tables) {
            if (entry.first == t) {
                touched.append(t);
                break;
            }
        }
    }
    for (const RefTable t : touched)
        Run(t);
    return touched;
}

void ReferenceHub::OnReconnect() {
    // Iterates over a copy, so a refresh that registers a list while starting cannot invalidate
    // this loop.
    const auto tables = _tables;
    for (const auto& entry : tables)
        Run(entry.first);
}

QList<RefTable> ReferenceHub::OnStaffEvent(const api::AdminEvent& event) {
    if (event.Type != u"ConfigChanged")
        return {};
    return OnConfigChanged(event.Text(u"brokerId"), event.Text(u"scope"));
}

void ReferenceHub::Run(RefTable table) {
    _count[table] += 1;
    for (const auto& entry : _tables) {
        if (entry.first == table) {
            (void)SafeAsync(entry.second);
            // Leaves at once: the refresh may already have run code that changed _tables, so the
            // iterator must not be advanced.
            return;
        }
    }
}

QCoro::Task<void> ReferenceHub::SafeAsync(Refresh refresh) {
    try {
        co_await refresh();
    } catch (...) {
        // A refresh started by the hub never reports a failure; the source keeps its list.
    }
}

}  // namespace ondel::backoffice
