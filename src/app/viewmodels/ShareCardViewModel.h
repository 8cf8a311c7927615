#pragma once

#include "shared/trading/share/ShareCard.h"

#include <QImage>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace ondel::app {

// The share card dialog: the rendered card, the two show options, live refresh for an open
// position, and the save, copy and share actions, each ending in a toast.
class ShareCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    Q_PROPERTY(bool showName READ ShowName WRITE SetShowName NOTIFY OptionsChanged FINAL)
    Q_PROPERTY(bool showAmount READ ShowAmount WRITE SetShowAmount NOTIFY OptionsChanged FINAL)
    Q_PROPERTY(QString toast READ Toast NOTIFY ToastChanged FINAL)
    Q_PROPERTY(bool toastVisible READ ToastVisible NOTIFY ToastChanged FINAL)
public:
    using LiveTrade = std::function<std::optional<trading::ShareCard::Trade>()>;
    using Opener = std::function<bool(const QString&)>;
    using Clipboard = std::function<bool(const QString&)>;

    ShareCardViewModel(trading::ShareCard::Trade trade, std::optional<QFont> face, std::optional<client::ShareBrandPlan> brand,
                       LiveTrade live, std::optional<trading::ShareCard::Referral> referral, QObject* parent = nullptr);

    // Process-wide: opens a URL or folder (the shell by default); tests replace it.
    static Opener& OpenUrl();
    static Clipboard& PutText();
    static inline QString TelegramHost = QStringLiteral("t.me");
    static inline QString XHost = QStringLiteral("x.com");

    QImage Preview() const { return _preview; }
    const QByteArray& Png() const { return _png; }
    const trading::ShareCard::Trade& Shown() const { return _trade; }
    bool ShowName() const;
    bool ShowAmount() const;
    void SetShowName(bool on);
    void SetShowAmount(bool on);
    QString Toast() const { return _toast; }
    bool ToastVisible() const { return _toastVisible; }
    QString SavedPath() const { return _savedPath; }
    trading::ShareCard::Options CurrentOptions() const;
    QString ShareText() const;
    QString BrandName() const;

    // The card written to its default path, replacing a file of the same name; the path.
    QString Save();
    Q_INVOKABLE void action(const QString& tag);
    // One live step: re-renders when the P/L (to the cent) or the price moved.
    void RefreshLive();
    void StopLive() { _liveTimer.stop(); }

signals:
    void PreviewChanged();
    void OptionsChanged();
    void ToastChanged();

private:
    void Render();
    void ShowToast(const QString& text);
    void Share(const QString& url);

    trading::ShareCard::Trade _trade;
    std::optional<QFont> _face;
    std::optional<client::ShareBrandPlan> _brand;
    LiveTrade _live;
    std::optional<trading::ShareCard::Referral> _referral;
    QByteArray _png;
    QImage _preview;
    QString _savedPath;
    QString _toast;
    bool _toastVisible = false;
    QTimer _liveTimer;
    QTimer _toastTimer;
};

}  // namespace ondel::app
