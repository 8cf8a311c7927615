#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ondel::ui {

// The brand's bitmap ("brand-256.png" or the brand icon) beside the executable, loaded once, and
// whether lockup images exist.
class BrandLogo {
public:
    static const std::optional<QImage>& Bitmap();
    static bool HasLogo() { return Bitmap().has_value(); }
    static bool HasNoLogo() { return !HasLogo(); }
    static bool HasLockup();
    static bool HasNoLockup() { return !HasLockup(); }
    static void ResetLockupCheck();
};

// What the brand controls (BrandLockup, BrandLogoRow) ask of the brand.
class BrandImages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool hasLockup READ HasLockup NOTIFY Changed FINAL)
    Q_PROPERTY(bool markMode READ MarkMode NOTIFY Changed FINAL)
public:
    bool HasLockup() const { return BrandLogo::HasLockup(); }
    bool MarkMode() const;
    // The lockup image for a variant, height and screen scaling: its file URL, or empty.
    Q_INVOKABLE QUrl lockupSource(bool dark, double logicalHeight, double scaling) const;
    // The wordmark words: {first, second, accentFirst}; a given text becomes the trimmed,
    // upper-cased first word.
    Q_INVOKABLE QVariantMap wordmarkRuns(const QString& text) const;
    // The brand's wordmark colour for a variant, or an invalid colour.
    Q_INVOKABLE QColor wordmarkColor(bool dark) const;

signals:
    void Changed();
};

}  // namespace ondel::ui
