/*
 * Keeps the full candidate list and publishes the matching part as maps that QML can read. Both
 * ways of setting the list end in filter, so the items are rebuilt in one place.
 */
#include "app/viewmodels/MwAddCandidates.h"

#include <QVariantMap>

namespace ondel::app {

void MwAddCandidates::SetAll(const QList<Candidate>& all, const QString& search) {
    _all = all;
    filter(search);
}

void MwAddCandidates::setAll(const QVariantList& all, const QString& search) {
    QList<Candidate> list;
    for (const QVariant& v : all) {
        const QVariantMap m = v.toMap();
        list.append({m.value(QStringLiteral("symbol")).toString(), m.value(QStringLiteral("description")).toString()});
    }
    SetAll(list, search);
}

void MwAddCandidates::filter(const QString& search) {
    // Search text of spaces alone keeps everything; "eur" keeps EURUSD.
    const QString text = search.trimmed();
    QVariantList kept;
    for (const auto& [symbol, description] : _all)
        if (text.isEmpty() || symbol.contains(text, Qt::CaseInsensitive) || description.contains(text, Qt::CaseInsensitive))
            kept.append(QVariantMap{{QStringLiteral("symbol"), symbol}, {QStringLiteral("description"), description}});
    // Signalled even if the items are equal, because emptyText depends on the full list and shares
    // this signal.
    _items = kept;
    emit ItemsChanged();
}

QString MwAddCandidates::EmptyText() const {
    return _all.isEmpty() ? QStringLiteral("all enabled symbols are on the watchlist") : QStringLiteral("no match");
}

}  // namespace ondel::app
