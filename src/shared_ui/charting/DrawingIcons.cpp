/*
 * Keeps a fixed table of icon outlines, written in SVG path syntax, and looks them up by name.
 * Data owns the table and hands out a reference to it; path searches it and falls back on one of
 * its own rows when the key is missing. The strings are not parsed here, so a malformed outline
 * goes unnoticed until something draws it.
 */
#include "shared_ui/charting/DrawingIcons.h"

namespace ondel::chartui {

// The table is a function-local static: the first call builds it, with the language guarding
// against two threads doing so at once, and later calls just return it. A new icon needs one more
// row with a key of its own, because a repeated key would make the later row replace the earlier
// one.
const QHash<QString, QString>& DrawingIcons::Data() {
    static const QHash<QString, QString> data{
        {QStringLiteral("cursor"), QStringLiteral("M5,3 L5,16 L8.5,12.5 L11.5,18 L13.5,17 L10.5,11.5 L15,11.5 Z")},
        {QStringLiteral("crosshair"), QStringLiteral("M10,2 L10,8 M10,12 L10,18 M2,10 L8,10 M12,10 L18,10 M9.2,10 a0.8,0.8 0 1,0 1.6,0 a0.8,0.8 0 1,0 -1.6,0")},
        {QStringLiteral("TrendLine"), QStringLiteral("M4,16 L16,4 M2.5,16 a1.5,1.5 0 1,0 3,0 a1.5,1.5 0 1,0 -3,0 M14.5,4 a1.5,1.5 0 1,0 3,0 a1.5,1.5 0 1,0 -3,0")},
        {QStringLiteral("HorizontalLine"), QStringLiteral("M2,10 L18,10 M8.5,10 a1.5,1.5 0 1,0 3,0 a1.5,1.5 0 1,0 -3,0")},
        {QStringLiteral("HorizontalRay"), QStringLiteral("M5,10 L18,10 M2.5,10 a1.5,1.5 0 1,0 3,0 a1.5,1.5 0 1,0 -3,0")},
        {QStringLiteral("VerticalLine"), QStringLiteral("M10,2 L10,18 M8.5,10 a1.5,1.5 0 1,0 3,0 a1.5,1.5 0 1,0 -3,0")},
        {QStringLiteral("Ray"), QStringLiteral("M4,16 L18,6 M16,4.5 L18.5,6 L17,8.5 M2.5,16 a1.5,1.5 0 1,0 3,0 a1.5,1.5 0 1,0 -3,0")},
        {QStringLiteral("ExtendedLine"), QStringLiteral("M2,17 L18,3 M6.5,12.5 a1,1 0 1,0 2,0 a1,1 0 1,0 -2,0 M11.5,7.5 a1,1 0 1,0 2,0 a1,1 0 1,0 -2,0")},
        {QStringLiteral("CrossLine"), QStringLiteral("M2,10 L18,10 M10,2 L10,18")},
        {QStringLiteral("TrendAngle"), QStringLiteral("M3,16 L17,16 M3,16 L15,6 M9,16 A6,6 0 0,0 7.6,12.4")},
        {QStringLiteral("ParallelChannel"), QStringLiteral("M2,12 L15,4 L18,8 L5,16 Z M4,14 L16.5,6")},
        {QStringLiteral("Pitchfork"), QStringLiteral("M3,17 L12,9 L18,3 M6,5 L18,10 M10,18 L18,14 M6,5 L10,18")},
        {QStringLiteral("Fibonacci"), QStringLiteral("M3,4 L17,4 M3,8 L17,8 M3,12 L17,12 M3,16 L17,16 M5,16 L15,4")},
        {QStringLiteral("FibExtension"), QStringLiteral("M2,15 L7,5 L11,11 M11,4 L18,4 M11,8 L18,8 M11,12 L18,12")},
        {QStringLiteral("Rectangle"), QStringLiteral("M3.5,5.5 L16.5,5.5 L16.5,14.5 L3.5,14.5 Z")},
        {QStringLiteral("Brush"), QStringLiteral("M3,16 C5,9 8,18 11,10 S16,6 17,4")},
        {QStringLiteral("Path"), QStringLiteral("M3,15 L8,6 L12,13 L17,4 M2,15 a1,1 0 1,0 2,0 a1,1 0 1,0 -2,0 M16,4 a1,1 0 1,0 2,0 a1,1 0 1,0 -2,0")},
        {QStringLiteral("LongPosition"), QStringLiteral("M3,3 L17,3 L17,10 L3,10 Z M3,10 L3,17 L17,17 L17,10 M10,8 L10,5 M8,6.5 L10,4.5 L12,6.5")},
        {QStringLiteral("ShortPosition"), QStringLiteral("M3,3 L3,10 L17,10 L17,3 M3,10 L17,10 L17,17 L3,17 Z M10,12 L10,15 M8,13.5 L10,15.5 L12,13.5")},
        {QStringLiteral("Measure"), QStringLiteral("M3,14 L14,3 L17,6 L6,17 Z M6,11 L8,13 M9,8 L11,10 M12,5 L14,7")},
        {QStringLiteral("DateRange"), QStringLiteral("M4,3 L4,17 M16,3 L16,17 M4,10 L16,10 M7,7 L4,10 L7,13 M13,7 L16,10 L13,13")},
        {QStringLiteral("PriceRange"), QStringLiteral("M3,4 L17,4 M3,16 L17,16 M10,4 L10,16 M7,7 L10,4 L13,7 M7,13 L10,16 L13,13")},
        {QStringLiteral("Text"), QStringLiteral("M4,5 L16,5 M10,5 L10,16 M7,16 L13,16")},
        {QStringLiteral("Note"), QStringLiteral("M4,4 L16,4 L16,13 L11,13 L8,17 L8,13 L4,13 Z")},
        {QStringLiteral("PriceLabel"), QStringLiteral("M3,6 L12,6 L16,10 L12,14 L3,14 Z")},
        {QStringLiteral("Flag"), QStringLiteral("M5,17 L5,3 M5,4 L15,4 L12,7.5 L15,11 L5,11")},
        {QStringLiteral("ArrowUp"), QStringLiteral("M10,17 L10,5 M5,10 L10,4 L15,10")},
        {QStringLiteral("ArrowDown"), QStringLiteral("M10,3 L10,15 M5,10 L10,16 L15,10")},
        {QStringLiteral("magnet"), QStringLiteral("M5,3 L5,11 A5,5 0 0,0 15,11 L15,3 M5,7 L8,7 M12,7 L15,7")},
        {QStringLiteral("lock"), QStringLiteral("M5,9 L15,9 L15,17 L5,17 Z M7,9 L7,6 A3,3 0 0,1 13,6 L13,9")},
        {QStringLiteral("unlock"), QStringLiteral("M5,9 L15,9 L15,17 L5,17 Z M7,9 L7,6 A3,3 0 0,1 12.8,5")},
        {QStringLiteral("eye"), QStringLiteral("M2,10 Q10,3 18,10 Q10,17 2,10 M8,10 a2,2 0 1,0 4,0 a2,2 0 1,0 -4,0")},
        {QStringLiteral("eyeoff"), QStringLiteral("M2,10 Q10,3 18,10 Q10,17 2,10 M3,3 L17,17")},
        {QStringLiteral("trash"), QStringLiteral("M4,6 L16,6 M8,6 L8,4 L12,4 L12,6 M5,6 L6,17 L14,17 L15,6")},
        {QStringLiteral("zoomin"), QStringLiteral("M9,3 a6,6 0 1,0 0.01,0 M13.5,13.5 L17.5,17.5 M9,6 L9,12 M6,9 L12,9")},
        {QStringLiteral("zoomout"), QStringLiteral("M9,3 a6,6 0 1,0 0.01,0 M13.5,13.5 L17.5,17.5 M6,9 L12,9")},
        {QStringLiteral("list"), QStringLiteral("M7,5 L17,5 M7,10 L17,10 M7,15 L17,15 M3,5 L4,5 M3,10 L4,10 M3,15 L4,15")},
        {QStringLiteral("stay"), QStringLiteral("M4,10 A6,6 0 1,1 6,14.5 M4,16 L4,11 L9,11")},
        {QStringLiteral("copy"), QStringLiteral("M7,7 L16,7 L16,17 L7,17 Z M4,13 L4,3 L13,3")},
        {QStringLiteral("star"), QStringLiteral("M10,3 L12,8 L17,8.3 L13,11.5 L14.5,17 L10,13.8 L5.5,17 L7,11.5 L3,8.3 L8,8 Z")},
        {QStringLiteral("gear"), QStringLiteral("M10,7 a3,3 0 1,0 0.01,0 M10,2 L10,4.5 M10,15.5 L10,18 M2,10 L4.5,10 M15.5,10 L18,10 M4.3,4.3 L6,6 M14,14 L15.7,15.7 M4.3,15.7 L6,14 M14,6 L15.7,4.3")},
        {QStringLiteral("solid"), QStringLiteral("M2,10 L18,10")},
        {QStringLiteral("dashed"), QStringLiteral("M2,10 L6,10 M8,10 L12,10 M14,10 L18,10")},
        {QStringLiteral("dotted"), QStringLiteral("M2.5,10 L3,10 M6,10 L6.5,10 M9.5,10 L10,10 M13,10 L13.5,10 M16.5,10 L17,10")},
        {QStringLiteral("extleft"), QStringLiteral("M17,10 L4,10 M8,6 L4,10 L8,14")},
        {QStringLiteral("extright"), QStringLiteral("M3,10 L16,10 M12,6 L16,10 L12,14")},
        {QStringLiteral("send"), QStringLiteral("M3,10 L16,10 M11,5 L16,10 L11,15")},
        {QStringLiteral("undo"), QStringLiteral("M6,7 L3,10 L6,13 M3,10 L12,10 A4,4 0 0,1 12,18")},
        {QStringLiteral("redo"), QStringLiteral("M14,7 L17,10 L14,13 M17,10 L8,10 A4,4 0 0,0 8,18")},
        {QStringLiteral("more"), QStringLiteral("M4,10 L4.1,10 M10,10 L10.1,10 M16,10 L16.1,10")},
        {QStringLiteral("flyout"), QStringLiteral("M16,16 L19,16 L19,13 Z")},
    };
    // The reference stays valid until the program shuts down, and it is const, so callers share
    // one table that none of them can change through it.
    return data;
}

// A known key costs one hash lookup; the second lookup happens just for the fallback. For example
// "TrendLine" returns its own outline, while "trendline" matches no row and returns the arrow.
QString DrawingIcons::path(const QString& key) {
    const auto& data = Data();
    // An iterator tells a missing key apart from a stored value without inserting anything, and it
    // stays usable because the table does not change after it is built.
    const auto it = data.constFind(key);
    // The iterator is dereferenced only after the comparison with the end. The fallback depends on
    // the "cursor" row: if that key were renamed, value() would return an empty string and unknown
    // keys would have no outline at all.
    return it != data.constEnd() ? *it : data.value(QStringLiteral("cursor"));
}

}  // namespace ondel::chartui
