#include "app/viewmodels/ShareCardViewModel.h"

#include "shared/client/ClientIdentity.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QUrl>

#include <cmath>

namespace ondel::app {

using trading::ShareCard;

namespace {

// Kept between openings for the rest of the run, shared by every card.
bool showNameFlag = true;
bool showAmountFlag = true;

QString Escaped(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

}  // namespace

ShareCardViewModel::Opener& ShareCardViewModel::OpenUrl() {
    static Opener open = [](const QString& target) {
        const QUrl url = target.contains(QLatin1String("://")) ? QUrl(target) : QUrl::fromLocalFile(target);
        return QDesktopServices::openUrl(url);
    };
    return open;
}

ShareCardViewModel::Clipboard& ShareCardViewModel::PutText() {
    static Clipboard put = [](const QString& text) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return false;
        clipboard->setText(text);
        return true;
    };
    return put;
}

ShareCardViewModel::ShareCardViewModel(ShareCard::Trade trade, std::optional<QFont> face,
                                       std::optional<client::ShareBrandPlan> brand, LiveTrade live,
                                       std::optional<ShareCard::Referral> referral, QObject* parent)
    : QObject(parent), _trade(std::move(trade)), _face(std::move(face)), _brand(std::move(brand)), _live(std::move(live)),
      _referral(std::move(referral)) {
    Render();
    _toastTimer.setInterval(2500);
    _toastTimer.setSingleShot(true);
    connect(&_toastTimer, &QTimer::timeout, this, [this] {
        _toastVisible = false;
        emit ToastChanged();
    });
    if (_live) {
        _liveTimer.setInterval(1000);
        connect(&_liveTimer, &QTimer::timeout, this, &ShareCardViewModel::RefreshLive);
        _liveTimer.start();
    }
}

bool ShareCardViewModel::ShowName() const { return showNameFlag; }
bool ShareCardViewModel::ShowAmount() const { return showAmountFlag; }

void ShareCardViewModel::SetShowName(bool on) {
    if (showNameFlag == on)
        return;
    showNameFlag = on;
    emit OptionsChanged();
    Render();
}

void ShareCardViewModel::SetShowAmount(bool on) {
    if (showAmountFlag == on)
        return;
    showAmountFlag = on;
    emit OptionsChanged();
    Render();
}

ShareCard::Options ShareCardViewModel::CurrentOptions() const {
    ShareCard::Options o{showNameFlag, showAmountFlag, std::nullopt, std::nullopt};
    if (_referral) {
        o.ReferralCode = _referral->Code;
        o.ReferralQr = _referral->Qr;
    }
    return o;
}

QString ShareCardViewModel::ShareText() const {
    QString text = ShareCard::SummaryText(_trade);
    if (_referral && !_referral->Link.isEmpty())
        text += QLatin1Char(' ') + _referral->Link;
    return text;
}

QString ShareCardViewModel::BrandName() const { return client::ClientIdentity::DisplayName(); }

void ShareCardViewModel::Render() {
    _preview = ShareCard::Render(_trade, _face, _brand, CurrentOptions());
    _png = ShareCard::RenderPng(_trade, _face, _brand, CurrentOptions());
    emit PreviewChanged();
}

void ShareCardViewModel::RefreshLive() {
    if (!_live)
        return;
    const auto next = _live();
    if (!next)
        return;
    auto cents = [](double v) { return std::nearbyint(v * 100); };
    if (cents(next->Pnl) == cents(_trade.Pnl) && next->Exit == _trade.Exit)
        return;
    ShareCard::Trade t = *next;
    t.Spark = _trade.Spark;
    t.Mode = _trade.Mode;
    t.Vurize = _trade.Vurize;
    _trade = std::move(t);
    Render();
}

void ShareCardViewModel::ShowToast(const QString& text) {
    _toast = text;
    _toastVisible = true;
    _toastTimer.start();
    emit ToastChanged();
}

QString ShareCardViewModel::Save() {
    const QString path = ShareCard::DefaultPath(_trade, BrandName());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(_png) != _png.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
    _savedPath = path;
    ShowToast(QStringLiteral("Saved to ") + QFileInfo(path).fileName());
    return path;
}

void ShareCardViewModel::Share(const QString& url) {
    const QString path = Save();
    if (OpenUrl()(url))
        ShowToast(QStringLiteral("Card saved as ") + QFileInfo(path).fileName() + QStringLiteral(": attach it to your post"));
    else
        ShowToast(QStringLiteral("Could not open the share page"));
}

void ShareCardViewModel::action(const QString& tag) {
    try {
        if (tag == QLatin1String("download")) {
            Save();
        } else if (tag == QLatin1String("copylink")) {
            if (!_referral || _referral->Link.isEmpty())
                ShowToast(QStringLiteral("No referral link: links come with a partner (IB) account"));
            else
                ShowToast(PutText()(_referral->Link) ? QStringLiteral("Link copied") : QStringLiteral("Could not copy"));
        } else if (tag == QLatin1String("telegram")) {
            const QString link = _referral ? _referral->Link : QString();
            Share(QStringLiteral("https://") + TelegramHost + QStringLiteral("/share/url?url=") + Escaped(link) +
                  QStringLiteral("&text=") + Escaped(ShareText()));
        } else if (tag == QLatin1String("x")) {
            Share(QStringLiteral("https://") + XHost + QStringLiteral("/intent/post?text=") + Escaped(ShareText()));
        } else if (tag == QLatin1String("copytext")) {
            ShowToast(PutText()(ShareCard::SummaryText(_trade)) ? QStringLiteral("Copied") : QStringLiteral("Could not copy"));
        } else if (tag == QLatin1String("folder")) {
            const QString target = _savedPath.isEmpty() ? ShareCard::DefaultPath(_trade, BrandName()) : _savedPath;
            if (!OpenUrl()(QFileInfo(target).absolutePath()))
                ShowToast(QStringLiteral("Could not open the folder"));
        }
    } catch (const std::exception& e) {
        ShowToast(QStringLiteral("Could not share: ") + QString::fromUtf8(e.what()));
    }
}

}  // namespace ondel::app
