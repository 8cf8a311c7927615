/*
 * Keeps the last menu the attached chart asked for, turns it into nested maps for QML, and runs an
 * entry of that kept menu when QML hands back its path. ChartMenuRows writes the paths and trigger
 * walks them, so both must count rows alike.
 */
#include "shared_ui/charting/ChartMenuSource.h"

#include "shared/charting/ChartControl.h"
#include "shared_ui/charting/ChartControlItem.h"

#include <QVariantMap>

namespace ondel::chartui {

namespace {

QVariantList ChartMenuRows(const QList<charting::ChartMenuItem>& items, const QString& prefix) {
    QVariantList out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto& it = items[i];
        // A row's path is its parent's path plus its own index: the second child of row 4 gets
        // "4/1".
        const QString path = prefix.isEmpty() ? QString::number(i) : prefix + QLatin1Char('/') + QString::number(i);
        out.append(QVariantMap{{QStringLiteral("kind"), int(it.Kind)},
                               {QStringLiteral("text"), it.Text},
                               {QStringLiteral("checked"), it.Checked},
                               {QStringLiteral("path"), path},
                               {QStringLiteral("children"), ChartMenuRows(it.Children, path)}});
    }
    return out;
}

}  // namespace

ChartMenuSource::ChartMenuSource(QObject* parent) : QObject(parent) {}

void ChartMenuSource::SetChart(ChartControlItem* chart) {
    if (_chart == chart)
        return;
    // Without this, the previous chart's requests would still replace the kept menu.
    disconnect(_link);
    _chart = chart;
    if (chart)
        _link = connect(&chart->Control(), &charting::ChartControl::MenuRequested, this,
                        [this](const charting::ChartMenu& menu) {
                            // Stored before the signal, since QML reads items and at again when it
                            // fires.
                            _menu = menu;
                            emit menuRequested();
                        });
    emit ChartChanged();
}

QVariantList ChartMenuSource::Items() const { return ChartMenuRows(_menu.Items, {}); }

void ChartMenuSource::trigger(const QString& path) {
    const QList<charting::ChartMenuItem>* level = &_menu.Items;
    const QStringList steps = path.split(QLatin1Char('/'));
    for (qsizetype s = 0; s < steps.size(); ++s) {
        bool ok = false;
        const int i = steps[s].toInt(&ok);
        // An outdated or malformed path runs nothing; an empty one splits into one empty step,
        // which is no number.
        if (!ok || i < 0 || i >= level->size())
            return;
        const auto& item = (*level)[i];
        if (s + 1 < steps.size()) {
            level = &item.Children;
            continue;
        }
        if (item.Action) {
            const auto action = item.Action;   // the action may replace the kept menu
            action();
        }
    }
}

}  // namespace ondel::chartui
