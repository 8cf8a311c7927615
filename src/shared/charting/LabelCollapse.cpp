/*
 * Groups tags by kind, chains neighbours in Y order into clusters and turns each cluster into one
 * averaged entry. Collapse works on positions in the input list, so Members can point back to the
 * tags. Tags of different kinds never merge, and the finished entries of all kinds are sorted
 * together by Y.
 */
#include "shared/charting/LabelCollapse.h"

#include "shared/core/Decimal.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ondel::charting {

QString LabelCollapse::Format(double price, int digits) {
    return core::Decimal::Format(price, std::max(digits, 0));
}

QString LabelCollapse::CountText(const QString& kind, int count, double price, int digits) {
    return kind + QStringLiteral(" ×") + QString::number(count) + QStringLiteral(" at ") + Format(price, digits);
}

QList<LabelCollapse::Collapsed> LabelCollapse::Collapse(const QList<Tag>& tags, double minGap, double priceTolerance) {
    QStringList kinds;
    for (const Tag& t : tags)
        if (!kinds.contains(t.Kind))
            kinds << t.Kind;
    QList<Collapsed> out;
    const auto close = [&](const QList<int>& members) {
        Collapsed c;
        c.Kind = tags[members.first()].Kind;
        double y = 0, price = 0;
        for (int i : members) {
            const Tag& t = tags[i];
            c.Count += t.Count;
            y += t.Y;
            price += t.Price;
            if (t.Rows)
                c.Rows << *t.Rows;
            else
                c.Rows << t.Text;
        }
        // Position and price are plain means per tag, not weighted by each tag's Count.
        c.Y = y / double(members.size());
        c.Price = price / double(members.size());
        c.Members = members;
        const Tag& first = tags[members.first()];
        // Count sums the tags' own counts, so one lone tag with Count 3 also gets the counting
        // text.
        c.Text = c.Count > 1 ? CountText(c.Kind, c.Count, c.Price, first.Digits) : first.Text;
        out.append(c);
    };
    for (const QString& kind : std::as_const(kinds)) {
        QList<int> order;
        for (int i = 0; i < tags.size(); ++i)
            if (tags[i].Kind == kind)
                order << i;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return tags[a].Y < tags[b].Y; });
        QList<int> cluster;
        int prev = -1;
        for (int i : std::as_const(order)) {
            // The distance is taken to the previous tag, not to the cluster's first one, so a
            // cluster can span more than minGap: Y 0, 8 and 16 with minGap 10 form one. A
            // priceTolerance of 0 switches the price test off.
            const bool joins = !cluster.isEmpty()
                && (minGap >= tags[i].Y - tags[prev].Y
                    || (priceTolerance > 0 && priceTolerance >= std::abs(tags[i].Price - tags[prev].Price)));
            if (!joins && !cluster.isEmpty()) {
                close(cluster);
                cluster.clear();
            }
            cluster << i;
            prev = i;
        }
        if (!cluster.isEmpty())
            close(cluster);
    }
    std::stable_sort(out.begin(), out.end(), [](const Collapsed& a, const Collapsed& b) {
        return a.Y != b.Y ? a.Y < b.Y : a.Members.first() < b.Members.first();
    });
    return out;
}

}  // namespace ondel::charting
