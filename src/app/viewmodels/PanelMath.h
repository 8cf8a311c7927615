#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ondel::app {

// The arithmetic and texts of the side panels, kept out of QML so it can be tested without a window.
class PanelMath : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // Market watch: the height that ends the list on a whole row, or none when every row fits.
    static std::optional<double> WholeRowsCut(const QList<double>& rowBottoms, double available);
    Q_INVOKABLE double wholeRowsCut(const QList<double>& rowBottoms, double available) const {
        return WholeRowsCut(rowBottoms, available).value_or(-1);
    }

    // Account gauge: the two star weights of the fill and the rest for a fraction, "0.##" invariant.
    static QStringList GaugeWeights(double fraction);
    // A plain list: Qt 6.4 loses the items of a QList<double> kept in a var property.
    Q_INVOKABLE QVariantList gaugeWeights(double fraction) const;

    // Calendar chips and menus.
    static QString CountryChipText(const QStringList& countries);
    Q_INVOKABLE QString countryChipText(const QStringList& countries) const { return CountryChipText(countries); }
    Q_INVOKABLE QString impactButton(const QString& setting) const;
    // The levels an impact setting selects, highest first.
    Q_INVOKABLE QStringList impactChosen(const QString& setting) const;
    // Clicking a level: adds it, or removes it while another level stays chosen.
    static QStringList ImpactToggle(const QStringList& chosen, const QString& level);
    Q_INVOKABLE QStringList impactToggle(const QStringList& chosen, const QString& level) const { return ImpactToggle(chosen, level); }
    Q_INVOKABLE QString impactSetting(const QStringList& chosen) const;
    Q_INVOKABLE QString impactName(const QString& level) const;
    // The countries on offer and those chosen (any case), sorted.
    static QStringList CountryMenu(const QStringList& countries, const QStringList& chosen);
    Q_INVOKABLE QStringList countryMenu(const QStringList& countries, const QStringList& chosen) const {
        return CountryMenu(countries, chosen);
    }
    static QStringList CountryToggle(const QStringList& chosen, const QString& code);
    Q_INVOKABLE QStringList countryToggle(const QStringList& chosen, const QString& code) const { return CountryToggle(chosen, code); }
    Q_INVOKABLE bool countryChosen(const QStringList& chosen, const QString& code) const {
        return chosen.contains(code, Qt::CaseInsensitive);
    }
    // Room for the calendar's values column at a panel width; 0 hides it.
    Q_INVOKABLE double ecoValuesRoom(double width) const;
};

}  // namespace ondel::app
