#pragma once

#include <QHash>
#include <QStringList>

#include <functional>

namespace ondel::app {

// The hooks, callbacks and sources a window's wiring hands to its tickets, cards, routers and keys, in one
// list, so that a window (or an open card) that leaves one unset is caught. Each is filled in one place of the
// window's wiring; a slot may carry a check that looks at the object itself.
class WindowSlots {
public:
    using Check = std::function<bool()>;

    // The window's own slots, filled while the window is wired and signed in.
    static const QStringList& Window();
    // The slots of one open card: "new-order", "modify-position", "modify-order".
    static const QStringList& Card(const QString& card);

    void Fill(const QString& name, Check check = {});
    // A card closed: its slots count as unset again.
    void Forget(const QString& card);
    bool IsFilled(const QString& name) const;
    QStringList Unset() const;
    QStringList UnsetOf(const QString& card) const;

private:
    QStringList UnsetIn(const QStringList& names) const;

    QHash<QString, Check> _filled;
};

}  // namespace ondel::app
