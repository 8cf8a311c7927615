#pragma once

#include <QList>
#include <QPointF>
#include <QString>

#include <functional>

namespace ondel::charting {

// A menu the chart control asks its host to show: plain items, check items, separators, disabled headers and
// submenus. Every action captured the values it was built for, so a click acts on what the menu showed.
struct ChartMenuItem {
    enum class Kind { Item = 0, Check = 1, Separator = 2, Header = 3, Submenu = 4 };

    ChartMenuItem::Kind Kind = Kind::Item;
    QString Text;
    bool Checked = false;
    QList<ChartMenuItem> Children;
    std::function<void()> Action;

    static ChartMenuItem Plain(QString text, std::function<void()> action) {
        return {Kind::Item, std::move(text), false, {}, std::move(action)};
    }
    static ChartMenuItem CheckItem(QString text, bool checked, std::function<void()> action) {
        return {Kind::Check, std::move(text), checked, {}, std::move(action)};
    }
    static ChartMenuItem Rule() { return {Kind::Separator, {}, false, {}, {}}; }
    static ChartMenuItem Heading(QString text) { return {Kind::Header, std::move(text), false, {}, {}}; }
    static ChartMenuItem Sub(QString text, QList<ChartMenuItem> children) {
        return {Kind::Submenu, std::move(text), false, std::move(children), {}};
    }
};

struct ChartMenu {
    static inline const QString ChartMenuClass = QStringLiteral("chartmenu");

    QString StyleClass = ChartMenuClass;
    QPointF At;
    QList<ChartMenuItem> Items;
};

}  // namespace ondel::charting
