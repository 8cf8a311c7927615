#pragma once

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include <functional>

namespace ondel::charting {

// Which bars of a candle chart get a time label and what it says: labels never crowd, and a new year,
// month or day wins over a plain time.
class TimeAxisLabels {
public:
    enum class Rank { Time = 0, Day = 1, Month = 2, Year = 3 };
    struct Label {
        int Index = 0;
        QString Text;
        TimeAxisLabels::Rank Rank = TimeAxisLabels::Rank::Time;
        bool operator==(const Label&) const = default;
    };

    static QLocale Inv() { return QLocale::c(); }

    // times: a bar's time in the display zone; x: its pixel position.
    static QList<Label> Build(const std::function<QDateTime(int)>& times, const std::function<double(int)>& x,
                              int first, int last, const QString& tf, double minGap);
    static QString Text(const QDateTime& t, Rank rank, bool monthly, bool daily, bool firstInView);
};

}  // namespace ondel::charting
