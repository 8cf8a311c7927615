#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::charting {

// Merges labels of one kind that lie too close together, in pixels or in price, into one counting label.
class LabelCollapse {
public:
    static QLocale Inv() { return QLocale::c(); }

    struct Tag {
        QString Kind;
        double Y = 0;
        double Price = 0;
        int Digits = 0;
        QString Text;
        int Count = 1;
        std::optional<QStringList> Rows;   // none: the label's Text is its one row
        bool operator==(const Tag&) const = default;
    };

    struct Collapsed {
        QString Kind;
        int Count = 0;
        double Y = 0;
        double Price = 0;
        QString Text;
        QList<int> Members;   // positions in the input, by increasing Y
        QStringList Rows;
        bool operator==(const Collapsed&) const = default;
    };

    static QList<Collapsed> Collapse(const QList<Tag>& tags, double minGap, double priceTolerance);
    static QString CountText(const QString& kind, int count, double price, int digits);
    static QString Format(double price, int digits);
};

}  // namespace ondel::charting
