/*
 * Builds the share picture of one trade. FromPosition or FromHistory fills a Trade, the text
 * functions turn it into percentage, amount, move and time, and Render paints these with the
 * brand, sparkline and referral block; RenderPng encodes the result. Render's positions depend on
 * what was drawn before: the brand block places the badge, the trader's name shifts the row below
 * it, and the headline's final size places the amount. Loaded fonts are kept in static storage for
 * the life of the process.
 */
#include "shared/trading/share/ShareCard.h"

#include "shared/trading/share/ReferralQr.h"

#include "shared/core/Decimal.h"
#include "shared/core/DisplayTime.h"
#include "shared/core/NumberFormat.h"
#include "shared/core/PriceRounding.h"
#include "shared/core/TimeText.h"
#include "shared/trading/history/HistoryGroups.h"
#include "shared/trading/history/HistoryTotals.h"
#include "shared/trading/quotes/FxMoney.h"

#include <QBuffer>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>

#include <cmath>
#include <mutex>

namespace ondel::trading {

namespace {

// A downloaded picture may declare a huge canvas in a few bytes: its size is read first and a picture
// larger than any card could show is not decoded.
QImage DecodeSmall(const QByteArray& bytes) {
    constexpr int MaxSide = 4096;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    // Some formats cannot tell their size before decoding and give an invalid one, so the decoded
    // image is measured as well.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > MaxSide || size.height() > MaxSide))
        return {};
    QImage image = reader.read();
    return image.width() > MaxSide || image.height() > MaxSide ? QImage() : image;
}

const QColor BgBottom(0x0C, 0x0F, 0x14);
const QColor CardTxt(0xF4, 0xF6, 0xF8);
const QColor CardLine(255, 255, 255, 46);
const QColor CardMut(255, 255, 255, 190);
const QColor CardDim(255, 255, 255, 150);
const QColor BadgeGreen(0x3D, 0xCC, 0x7E);
const QString Minus = QStringLiteral("\u2212");

// Zero counts as a gain, as in PnlColor. What follows the sign must be an absolute value, or a
// loss would show two signs.
QString Sign(double v) { return v >= 0 ? QStringLiteral("+") : Minus; }

// The embedded faces live with the shared UI's resources; a build without them falls back.
QString FontResource(const QString& family, const QString& weight) {
    // An unlisted weight gives an empty name part, so no file is found and LoadFace returns none.
    static const QHash<QString, QString> Files{{QStringLiteral("Regular"), QStringLiteral("400Regular")},
                                               {QStringLiteral("Medium"), QStringLiteral("500Medium")},
                                               {QStringLiteral("SemiBold"), QStringLiteral("600SemiBold")},
                                               {QStringLiteral("Bold"), QStringLiteral("700Bold")}};
    return QStringLiteral(":/qt/qml/Ondel/Ui/fonts/") + family + QLatin1Char('_') + Files.value(weight) +
           QStringLiteral(".ttf");
}

// Registers the file with the application's font database and returns a font of its first family,
// or none when the file cannot be loaded.
std::optional<QFont> LoadFace(const QString& file) {
    const int id = QFontDatabase::addApplicationFont(file);
    if (id < 0)
        return std::nullopt;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return std::nullopt;
    QFont f(families.first());
    const QStringList styles = QFontDatabase::styles(families.first());
    // The 12 only fills the argument: Render's fonts get their pixel size from Sized.
    if (!styles.isEmpty())
        f = QFontDatabase::font(families.first(), styles.first(), 12);
    return f;
}

QFont Sized(QFont f, double px) {
    // Qt refuses a pixel size of zero or less, hence the floor of 1. Hinting is off so that glyph
    // shapes follow the size rather than the pixel grid.
    f.setPixelSize(std::max(1, int(std::lround(px))));
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

enum class Align { Left, Center, Right };

// Draws texts as the card's layout gives them: on a baseline, or centred on a height.
class Pen {
public:
    // The sink is borrowed and may be null. Otherwise it receives each text in drawing order, so a
    // card's words can be read without its pixels.
    Pen(QPainter& p, QStringList* sink) : _p(p), _sink(sink) {}

    double Width(const QFont& font, const QString& text) const { return QFontMetricsF(font).horizontalAdvance(text); }

    void At(const QString& text, const QFont& font, const QColor& color, double x, double baseline, Align align) {
        if (_sink)
            _sink->append(text);
        const double w = Width(font, text);
        const double left = align == Align::Left ? x : align == Align::Center ? x - w / 2 : x - w;
        _p.setFont(font);
        _p.setPen(color);
        _p.drawText(QPointF(left, baseline), text);
    }

    // Centres the font's ascent and descent on y, not the ink of the text, so texts of one font
    // share a baseline. With ascent 16, descent 4 and y 100 the baseline is 106 and the line spans
    // 90 to 110.
    void Centred(const QString& text, const QFont& font, const QColor& color, double x, double y, Align align) {
        const QFontMetricsF m(font);
        At(text, font, color, x, y + (m.ascent() - m.descent()) / 2, align);
    }

private:
    QPainter& _p;
    QStringList* _sink;
};

// The value is 0xAARRGGBB. The plain QColor constructor would ignore its alpha byte.
QColor Argb(quint32 v) { return QColor::fromRgba(v); }

}  // namespace

std::optional<ShareCard::Trade> ShareCard::FromPosition(const api::PositionInfo& position, double price,
                                                        const QString& currency, int leverage, const QString& brand,
                                                        const QString& accountNumber, std::optional<double> rate,
                                                        const QDateTime& nowUtc) {
    // The one price fills both price arguments, so the profit belongs to the same price the card
    // shows as its exit. Without a profit there is no card.
    const auto pnl = FxMoney::Pnl(position.IsBuy, position.OpenPrice, price, price, position.ContractSize, position.Volume, rate);
    if (!pnl)
        return std::nullopt;
    Trade t;
    t.Symbol = position.Symbol;
    t.IsBuy = position.IsBuy;
    t.Lots = position.Volume;
    t.Entry = position.OpenPrice;
    t.Exit = price;
    t.ExitLabel = QStringLiteral("Current");
    t.Pnl = *pnl;
    t.Currency = currency;
    t.Digits = position.Digits;
    t.ContractSize = position.ContractSize;
    t.Leverage = leverage;
    t.Brand = brand;
    t.AccountNumber = accountNumber;
    t.At = nowUtc.toUTC();
    t.MarginRate = rate;
    return t;
}

ShareCard::Trade ShareCard::FromHistory(const api::HistoryRow& row, double contractSize, const QString& currency,
                                        int leverage, const QString& brand, const QString& accountNumber,
                                        std::optional<double> rate, const QDateTime& nowUtc) {
    Trade t;
    t.Symbol = row.Symbol;
    t.IsBuy = row.IsBuy;
    t.Lots = HistoryGroups::OriginalVolume(row);
    t.Entry = row.OpenPrice;
    t.Exit = HistoryGroups::AverageClosePrice(row).value_or(0);
    t.ExitLabel = QStringLiteral("Close");
    // Swap and commission go into the profit shown, and a missing realised result counts as 0.
    t.Pnl = HistoryTotals::DealNet(row.RealizedPnl.value_or(0), row.Swap, row.Commission);
    t.Currency = currency;
    t.Digits = row.Digits;
    t.ContractSize = contractSize;
    t.Leverage = leverage;
    t.Brand = brand;
    t.AccountNumber = accountNumber;
    const auto at = core::TimeText::ParseUtc(row.ClosedAt);
    // A closing time that cannot be read is replaced by the current time, since both the footer
    // and the file name need one.
    t.At = at ? at->toUTC() : nowUtc.toUTC();
    t.MarginRate = rate;
    return t;
}

// Only the code is required: without it there is no referral, while a missing link or picture just
// leaves its field unset.
std::optional<ShareCard::Referral> ShareCard::ParseReferral(const io::JsonElement& answer) {
    if (!answer.IsObject())
        return std::nullopt;
    const auto code = answer[u"code"];
    if (!code.IsString() || code.String().isEmpty())
        return std::nullopt;
    Referral r;
    r.Code = code.String();
    if (answer[u"link"].IsString())
        r.Link = answer[u"link"].String();
    if (answer[u"qr"].IsString()) {
        const QString qr = answer[u"qr"].String();
        // Whatever stands before the marker is skipped, and the 7 is the marker's length. A text
        // without the marker or with broken base64 leaves Qr unset, so the link can supply it
        // below.
        const qsizetype at = qr.indexOf(QLatin1String("base64,"));
        if (at >= 0) {
            const auto decoded = QByteArray::fromBase64Encoding(qr.mid(at + 7).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (decoded && !decoded.decoded.isEmpty())
                r.Qr = decoded.decoded;
        }
    }
    // A broker that sends only the link still gets a code that scans to it.
    if (!r.Qr && !r.Link.isEmpty()) {
        const QByteArray png = ReferralQr::Png(r.Link);
        if (!png.isEmpty())
            r.Qr = png;
    }
    return r;
}

// Render draws the badge only for exactly LIVE or DEMO, so a mode such as " live " has to pass
// through here first. Other words become empty and show no badge.
QString ShareCard::ModeLabel(const QString& mode) {
    const QString m = mode.trimmed().toUpper();
    return m == QLatin1String("LIVE") || m == QLatin1String("DEMO") ? m : QString();
}

std::optional<double> ShareCard::ReturnOnMarginPct(const Trade& t) {
    const auto margin = FxMoney::MarginAt(t.Lots, t.ContractSize, t.Entry, t.Leverage, t.MarginRate);
    // Written as a negation so that a NaN margin is refused too, along with zero and negative
    // ones. A profit of 50 on a margin of 200 gives 25.
    if (!margin || !(*margin > 0))
        return std::nullopt;
    return t.Pnl / *margin * 100;
}

// Empty when no margin can be worked out; Render then makes the amount the headline.
QString ShareCard::HeadlinePct(const Trade& t) {
    const auto pct = ReturnOnMarginPct(t);
    if (!pct)
        return {};
    return Sign(*pct) + core::Decimal::Format(std::abs(*pct), 2) + QLatin1Char('%');
}

QString ShareCard::AmountText(const Trade& t) {
    return Sign(t.Pnl) + core::NumberFormat::Unsigned(std::abs(t.Pnl), 2, true) + QLatin1Char(' ') + t.Currency;
}

QString ShareCard::MoveText(const Trade& t) {
    // The price difference is counted in units of the last digit and turned round for a sell. From
    // 1.10000 to 1.10250 with 5 digits is 250 points for a buy and -250 for a sell.
    const double points = (t.Exit - t.Entry) / std::pow(10.0, -std::max(0, t.Digits)) * (t.IsBuy ? 1 : -1);
    return core::NumberFormat::Unsigned(points, 0, true) + QStringLiteral(" pts");
}

QString ShareCard::TimeText(const Trade& t) {
    // The abbreviation is asked for at the trade's time, not the current one, so it fits the clock
    // time printed before it.
    return core::DisplayTime::Format(t.At, QStringLiteral("dd MMM yyyy")).toUpper() + QStringLiteral("  ·  ") +
           core::DisplayTime::Format(t.At, QStringLiteral("HH:mm")) + QLatin1Char(' ') +
           core::DisplayTime::Abbrev(core::DisplayTime::Mode(), t.At);
}

QString ShareCard::MaskAccount(const QString& account) {
    const QString a = account.trimmed();
    // The last four characters stay readable, so a number of four or fewer would be shown whole
    // and is left out. 1234567 becomes three dots and 4567.
    if (a.size() <= 4)
        return {};
    return QString(a.size() - 4, QChar(0x2022)) + a.right(4);
}

QString ShareCard::SummaryText(const Trade& t) {
    QString s = t.Symbol + QLatin1Char(' ') + (t.IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL")) + QLatin1Char(' ') +
                core::Decimal::Format(t.Lots, 2) + QStringLiteral(" · Entry ") + core::PriceRounding::Format(t.Entry, t.Digits) +
                QStringLiteral(" → ") + t.ExitLabel + QLatin1Char(' ') + core::PriceRounding::Format(t.Exit, t.Digits) +
                QStringLiteral(" · ") + core::NumberFormat::Unsigned(t.Pnl, 2, true) + QLatin1Char(' ') + t.Currency;
    // The percentage is dropped when the margin is unknown. It has one decimal here but two in the
    // headline.
    if (const auto pct = ReturnOnMarginPct(t))
        s += QStringLiteral(" (") + core::NumberFormat::Pattern(*pct, QStringLiteral("0.0")) + QStringLiteral("%)");
    return s + QStringLiteral(" · 1:") + QString::number(t.Leverage) + QStringLiteral(" · ") + t.Brand;
}

QColor ShareCard::PnlColor(double pnl) { return pnl >= 0 ? QColor(0x3D, 0xCC, 0x7E) : QColor(0xC8, 0x4A, 0x4A); }

// Blends each channel from a (t = 0) to b (t = 1) and cuts the fraction: red 61 towards black at
// 0.52 gives 29. The result is opaque whatever the alpha of the inputs.
QColor ShareCard::Mix(QColor a, QColor b, float t) {
    auto ch = [t](int x, int y) { return int(float(x) + float(y - x) * t) & 0xFF; };
    return QColor(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()), 255);
}

QString ShareCard::SafeFolder(const QString& name) {
    QString out;
    // Dots and slashes are dropped, so the name stays a single folder level: "../My Broker"
    // becomes "My Broker". A name with nothing left takes the fixed one.
    for (const QChar c : name)
        if (c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_')
            out += c;
    out = out.trimmed();
    return out.isEmpty() ? QStringLiteral("OndelVurize") : out;
}

QString ShareCard::FileName(const Trade& t) {
    QString symbol = t.Symbol;
    // Characters that file systems refuse are replaced rather than dropped, so EUR/USD becomes
    // EUR_USD.
    for (QChar& c : symbol)
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 32)
            c = u'_';
    // UTC keeps the name independent of the display time zone. Two cards of one symbol with the
    // same second share a name.
    return QStringLiteral("share-") + symbol + QLatin1Char('-') + t.At.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
           QStringLiteral(".png");
}

QString ShareCard::DefaultPath(const Trade& t, const QString& brandName) {
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty())
        pictures = QDir::homePath();
    const QDir dir(QDir(pictures).filePath(SafeFolder(brandName)));
    // The folder is created here already, so asking for the path changes the disk even if the card
    // is then saved elsewhere.
    dir.mkpath(QStringLiteral("."));
    return dir.filePath(FileName(t));
}

QFont ShareCard::Mono(const QString& weight, const std::optional<QFont>& fallback) {
    static std::mutex lock;
    static QHash<QString, std::optional<QFont>> table;
    std::optional<QFont> face;
    {
        // The lock also covers loading, so two threads cannot register the same face twice. A
        // failed load is stored as an empty entry and not tried again.
        const std::lock_guard guard(lock);
        auto it = table.find(weight);
        if (it == table.end())
            it = table.insert(weight, LoadFace(FontResource(QStringLiteral("IBMPlexMono"), weight)));
        face = *it;
    }
    if (face)
        return *face;
    return fallback ? *fallback : QFont();
}

QFont ShareCard::Sans(const std::optional<QFont>& fallback) {
    // The card's sans is the UI's own semi-bold sans, embedded like the mono faces.
    static const std::optional<QFont> sans = LoadFace(FontResource(QStringLiteral("IBMPlexSans"), QStringLiteral("SemiBold")));
    // The order is the embedded sans, the embedded mono, the caller's font, and last Qt's default
    // font.
    return sans ? *sans : Mono(QStringLiteral("SemiBold"), fallback);
}

// Paints in fixed pixel coordinates for a canvas of 1200 by 630, later parts over earlier ones.
// Like other font work in Qt it needs a QGuiApplication.
QImage ShareCard::Render(const Trade& t, const std::optional<QFont>& fallback,
                         const std::optional<client::ShareBrandPlan>& brandPlan, const std::optional<Options>& options,
                         QStringList* drawnTexts) {
    const Options o = options.value_or(Options{});
    client::ShareBrandPlan brand;
    if (brandPlan) {
        brand = *brandPlan;
    } else {
        // These two colours repeat ShareBrandSource's defaults and have to change with them.
        brand.Accent = 0xFFF26A1B;
        brand.Accent2 = 0xFFFF9A4D;
        brand.Name = t.Brand;
    }
    const QColor accent = Argb(brand.Accent), accent2 = Argb(brand.Accent2);
    const QColor pnl = PnlColor(t.Pnl);
    auto regular = [&](double px) { return Sized(Mono(QStringLiteral("Regular"), fallback), px); };
    auto medium = [&](double px) { return Sized(Mono(QStringLiteral("Medium"), fallback), px); };
    auto semi = [&](double px) { return Sized(Mono(QStringLiteral("SemiBold"), fallback), px); };
    auto bold = [&](double px) { return Sized(Mono(QStringLiteral("Bold"), fallback), px); };
    auto sans = [&](double px) { return Sized(Sans(fallback), px); };

    QImage image(CardWidth, CardHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    Pen pen(p, drawnTexts);

    // A new QImage holds undefined pixels, so this opaque fill comes first and covers the whole
    // canvas.
    p.fillRect(image.rect(), Mix(pnl, Qt::black, 0.52f));
    QPolygonF panel({{744, 0}, {1200, 0}, {1200, 630}, {600, 630}});
    p.setPen(Qt::NoPen);
    p.setBrush(Mix(pnl, Qt::black, 0.74f));
    p.drawPolygon(panel);
    p.setPen(QPen(accent, 7));
    // The line follows the panel's slanted edge and runs 4 pixels past the canvas at both ends, so
    // its blunt ends stay out of sight.
    p.drawLine(QPointF(744, -4), QPointF(600, 634));
    p.fillRect(QRectF(0, 0, 8, 630), accent);

    // Brand block.
    double right = 0, centre = 0;
    QImage logo;
    if (brand.Logo)
        logo = DecodeSmall(*brand.Logo);
    // A missing or undecodable logo gives way to the brand name as text. Both branches must set
    // right and centre, which place the badge.
    if (!logo.isNull() && logo.height() > 0) {
        double top = brand.LogoIsLockup ? 42 : 48, height = brand.LogoIsLockup ? 52 : 40;
        double width = double(logo.width()) * height / logo.height();
        // A logo of 1000 by 100 at height 40 would be 400 wide. It becomes 380 by 38 and moves
        // down 1, so its middle stays at the same height.
        if (width > 380) {
            const double h = double(logo.height()) * 380 / logo.width();
            top += (height - h) / 2;
            height = h;
            width = 380;
        }
        p.drawImage(QRectF(64, top, width, height), logo);
        centre = top + height / 2;
        right = 64 + width;
        // A lockup stands alone, while another logo gets the name beside it. Right then moves past
        // the name so that the badge clears it.
        if (!brand.LogoIsLockup) {
            const QFont f = sans(22);
            const QString name = t.Brand.toUpper();
            pen.Centred(name, f, CardTxt, right + 14, centre, Align::Left);
            right += 14 + pen.Width(f, name);
        }
    } else {
        const QFont f = bold(28);
        const QString name = t.Brand.toUpper();
        pen.Centred(name, f, accent, 64, 68, Align::Left);
        right = 64 + pen.Width(f, name);
        centre = 68;
    }

    // Account badge.
    if (t.Mode == QLatin1String("LIVE") || t.Mode == QLatin1String("DEMO")) {
        const QString text = t.Mode + QStringLiteral(" ACCOUNT");
        const QFont f = sans(12);
        // The 28 is 19 in front of the text, where the dot sits, and 9 behind it.
        const double left = right + 16, w = pen.Width(f, text) + 28;
        const QRectF box(left, centre - 11, w, 22);
        p.setPen(Qt::NoPen);
        p.setBrush(Mix(BadgeGreen, BgBottom, 0.86f));
        p.drawRoundedRect(box, 4, 4);
        QColor outline = BadgeGreen;
        outline.setAlpha(170);
        p.setPen(QPen(outline, 1));
        p.setBrush(Qt::NoBrush);
        // The half-pixel inset puts the one-pixel line on pixel centres, which keeps it sharp and
        // inside the filled box. The outlines of the pill and the stats box do the same.
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(BadgeGreen);
        p.drawEllipse(QPointF(left + 10, centre), 3, 3);
        pen.Centred(text, f, BadgeGreen, left + 19, centre, Align::Left);
    }

    // Trader's name.
    double row = 126;
    const QString name = t.Vurize.trimmed();
    if (o.ShowName && !name.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(QPointF(78, 122), 14, 14);
        pen.Centred(name.left(1).toUpper(), bold(15), Qt::white, 78, 122, Align::Center);
        const QFont f = sans(22);
        QString shown = name;
        bool cut = false;
        // Drops two characters at a time until the name fits 520 pixels or four or fewer are left.
        // The ellipsis is added afterwards and is not part of that measure.
        while (shown.size() > 4 && pen.Width(f, shown) > 520) {
            shown.chop(2);
            cut = true;
        }
        if (cut) {
            // Without this a cut after a word would leave a gap before the ellipsis.
            while (shown.endsWith(u' '))
                shown.chop(1);
            shown += QStringLiteral("…");
        }
        pen.Centred(shown, f, CardTxt, 104, 122, Align::Left);
        // A drawn name pushes the pill and the headline down by 36 pixels.
        row = 162;
    }

    // Side pill, symbol and leverage.
    {
        const QString text = (t.IsBuy ? QStringLiteral("BUY ") : QStringLiteral("SELL ")) + core::Decimal::Format(t.Lots, 2);
        const QFont f = semi(17);
        // The 24 is 12 of padding on each side, matching the text's start at 76. The symbol and
        // leverage are placed from this measured width.
        const double w = pen.Width(f, text) + 24;
        p.setPen(Qt::NoPen);
        p.setBrush(t.IsBuy ? QColor(0x4A, 0x7D, 0xD6) : QColor(0xC8, 0x4A, 0x4A));
        p.drawRoundedRect(QRectF(64, row, w, 30), 4, 4);
        p.setPen(QPen(QColor(255, 255, 255, 70), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(QPointF(64.5, row + 0.5), QPointF(63.5 + w, row + 29.5)), 4, 4);
        pen.Centred(text, f, Qt::white, 76, row + 15, Align::Left);
        const QFont sym = semi(26);
        pen.Centred(t.Symbol, sym, CardTxt, 64 + w + 14, row + 15, Align::Left);
        pen.Centred(QStringLiteral("1:") + QString::number(t.Leverage), medium(18), CardMut,
                    64 + w + 14 + pen.Width(sym, t.Symbol) + 14, row + 15, Align::Left);
    }

    // Headline.
    const bool hasSpark = t.Spark && t.Spark->size() >= 2;
    const QString pct = HeadlinePct(t);
    const QString headline = pct.isEmpty() ? AmountText(t) : pct;
    // Starting at 58, a width of 600 ends at 658, short of the chart at 720. With neither chart
    // nor code the headline may use the 1072 pixels between the side margins.
    const double limit = hasSpark || o.ReferralCode ? 600 : 1072;
    double size = 104;
    // At 48 the size is accepted even if the text is still wider than the limit.
    while (size > 48 && pen.Width(bold(size), headline) > limit)
        size -= 2;
    // Below the pill's 30 pixels and a gap of 20 the baseline depends on the size: row 126 and
    // size 104 give 261.28. A shrunken headline therefore moves up, and the amount with it.
    double baseline = row + 30 + 20 + size * 0.82;
    pen.At(headline, bold(size), Qt::white, 58, baseline, Align::Left);
    // Without a percentage the amount is already the headline and is not drawn twice.
    if (o.ShowAmount && !pct.isEmpty()) {
        baseline += 50;
        pen.At(AmountText(t), semi(34), QColor(255, 255, 255, 225), 64, baseline, Align::Left);
    }

    // Stats box.
    const double q = std::max(380.0, baseline + 28);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawRoundedRect(QRectF(64, q, 576, 76), 12, 12);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(QPointF(64.5, q + 0.5), QPointF(639.5, q + 75.5)), 12, 12);
    const QString labels[] = {QStringLiteral("ENTRY"), t.ExitLabel.toUpper(), QStringLiteral("MOVE")};
    const QString values[] = {core::PriceRounding::Format(t.Entry, t.Digits), core::PriceRounding::Format(t.Exit, t.Digits),
                              MoveText(t)};
    for (int i = 0; i < 3; ++i) {
        // Three columns of 192 fill the box's 576 pixels, and each text is centred at 96, half a
        // column.
        const double left = 64 + 192 * i;
        if (i > 0) {
            p.setPen(QPen(CardLine, 1));
            p.drawLine(QPointF(left, q + 15), QPointF(left, q + 61));
        }
        pen.Centred(labels[i], sans(13), CardDim, left + 96, q + 23, Align::Center);
        pen.Centred(values[i], medium(21), CardTxt, left + 96, q + 51, Align::Center);
    }

    // Sparkline.
    const bool referral = o.ReferralCode && !o.ReferralCode->isEmpty() && o.ReferralQr && !o.ReferralQr->isEmpty();
    if (hasSpark) {
        const QList<double>& pts = *t.Spark;
        // The referral picture's white box starts at 352, so the chart ends at 330 when there is
        // one.
        const double top = 120, bottom = referral ? 330 : 440;
        // Starting from 0 rather than from the first value keeps the zero line inside the chart,
        // even when all values lie on one side of it.
        double lo = 0, hi = 0;
        for (double v : pts) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // As the range includes 0, this means values that are practically all zero. Widening it
        // prevents a division by zero and puts the line at mid-height.
        if (hi - lo < 1e-12) {
            hi += 1;
            lo -= 1;
        }
        const double pad = 0.06 * (hi - lo);
        lo -= pad;
        hi += pad;
        const qsizetype n = pts.size();
        // Points are spaced by index, not by time, from 720 to 1128. The two points that hasSpark
        // demands keep n - 1 above zero.
        auto xOf = [&](qsizetype i) { return 720 + 408.0 * double(i) / double(n - 1); };
        // Pixel rows grow downwards, so the value is taken off the bottom. Values from 0 to 100
        // are padded to -6 and 106, and with the bottom at 440 zero lies near 423.
        auto yOf = [&](double v) { return bottom - (v - lo) * (bottom - top) / (hi - lo); };
        QPainterPath line;
        line.moveTo(xOf(0), yOf(pts[0]));
        for (qsizetype i = 1; i < n; ++i)
            line.lineTo(xOf(i), yOf(pts[i]));
        QPainterPath area;
        area.moveTo(xOf(0), bottom);
        // connectPath joins the curve to the corner with a line instead of starting a new subpath,
        // so the fill closes as one shape down to the bottom edge.
        area.connectPath(line);
        area.lineTo(xOf(n - 1), bottom);
        area.closeSubpath();
        QLinearGradient fill(0, top, 0, bottom);
        fill.setColorAt(0, QColor(255, 255, 255, 34));
        fill.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPath(area);
        QPen dash(CardDim, 1.5);
        // Qt counts dashes in pen widths, so dividing by 1.5 gives dashes and gaps of 5 pixels.
        dash.setDashPattern({5 / 1.5, 5 / 1.5});
        p.setPen(dash);
        p.drawLine(QPointF(720, yOf(0)), QPointF(1128, yOf(0)));
        const QColor lineColor = Mix(pnl, Qt::white, 0.45f);
        p.setPen(QPen(lineColor, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(line);
        p.setPen(Qt::NoPen);
        p.setBrush(lineColor);
        p.drawEllipse(QPointF(xOf(n - 1), yOf(pts.last())), 5, 5);
    }

    // Referral block.
    if (referral) {
        const QImage qr = DecodeSmall(*o.ReferralQr);
        // If the picture cannot be decoded, the code and its captions are left out as well.
        if (!qr.isNull()) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(1008, 352, 128, 128), 10, 10);
            // Smoothing would blur the edges of the modules as the small code is scaled to 112
            // pixels and make it harder to scan. It is switched back on for later drawing.
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawImage(QRectF(1016, 360, 112, 112), qr);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            pen.At(QStringLiteral("REFERRAL CODE"), sans(14), CardMut, 992, 394, Align::Right);
            pen.At(*o.ReferralCode, bold(24), CardTxt, 992, 428, Align::Right);
            pen.At(QStringLiteral("Scan to join"), sans(14), accent2, 992, 456, Align::Right);
        }
    }

    // Footer.
    p.setPen(QPen(CardLine, 1));
    p.drawLine(QPointF(64, 530.5), QPointF(1136, 530.5));
    const QString masked = MaskAccount(t.AccountNumber);
    // With no masked number the footer starts at the time, without the label or the separator.
    const QString left =
        (masked.isEmpty() ? QString() : QStringLiteral("Account ") + masked + QStringLiteral("  ·  ")) + TimeText(t);
    pen.Centred(left, regular(17), CardMut, 64, 572, Align::Left);
    pen.Centred(QStringLiteral("Trade with ") + t.Brand + QStringLiteral("  →"), sans(20), accent2, 1136, 572, Align::Right);
    // The return value is formed before the local painter is destroyed, so painting is ended by
    // hand first.
    p.end();
    return image;
}

QByteArray ShareCard::RenderPng(const Trade& t, const std::optional<QFont>& fallback,
                                const std::optional<client::ShareBrandPlan>& brand, const std::optional<Options>& options) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // PNG is lossless, so small text and the modules of the code keep their edges.
    Render(t, fallback, brand, options).save(&buffer, "PNG", -1);
    return bytes;
}

}  // namespace ondel::trading
