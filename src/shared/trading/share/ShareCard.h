/*
 * Describes one trade as plain values and turns them into a picture, a one-line text and a file
 * path. A Trade is filled from an open position or from a history row, and the text helpers and
 * both render calls then take it by const reference. The class has no data members and its
 * functions are static, so whatever affects a card has to arrive through the arguments: the trade,
 * the fallback font, the brand plan and the options.
 */
#pragma once

#include "shared/api/records/HistoryRow.h"
#include "shared/api/records/PositionInfo.h"
#include "shared/client/ShareBrandPlan.h"
#include "shared/io/Json.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::trading {

// The picture a trader posts of one trade, its one-line text and where it is saved.
class ShareCard {
public:
    // Equality compares each field, the doubles exactly, so a price or profit that differs in its
    // last bit makes two trades unequal.
    struct Trade {
        QString Symbol;
        bool IsBuy = true;
        double Lots = 0;
        double Entry = 0;
        double Exit = 0;
        QString ExitLabel;
        double Pnl = 0;
        QString Currency;
        int Digits = 5;
        double ContractSize = 0;
        int Leverage = 0;
        QString Brand;
        QString AccountNumber;
        QDateTime At;
        // Starts at 1.0, so a Trade filled by hand has a rate unless it is cleared; only an
        // explicit nullopt says that no rate is known.
        std::optional<double> MarginRate = 1.0;
        // Same type as the result of ShareSparkLoader::LoadAsync, so a failed load can be stored
        // as it is. No list and an empty list compare as different.
        std::optional<QList<double>> Spark;
        QString Mode;
        QString Vurize;
        bool operator==(const Trade&) const = default;
    };

    struct Referral {
        QString Code;
        QString Link;
        // Optional apart from the code and link, so a referral can exist without its picture.
        std::optional<QByteArray> Qr;
        bool operator==(const Referral&) const = default;
    };

    struct Options {
        bool ShowName = true;
        bool ShowAmount = true;
        std::optional<QString> ReferralCode;
        std::optional<QByteArray> ReferralQr;
        bool operator==(const Options&) const = default;
    };

    static constexpr int CardWidth = 1200;
    static constexpr int CardHeight = 630;

    // May give no trade, so test the result before use; FromHistory has no such way out. Both take
    // the current time from the caller.
    static std::optional<Trade> FromPosition(const api::PositionInfo& position, double price, const QString& currency,
                                             int leverage, const QString& brand, const QString& accountNumber,
                                             std::optional<double> rate, const QDateTime& nowUtc);
    static Trade FromHistory(const api::HistoryRow& row, double contractSize, const QString& currency, int leverage,
                             const QString& brand, const QString& accountNumber, std::optional<double> rate,
                             const QDateTime& nowUtc);
    static std::optional<Referral> ParseReferral(const io::JsonElement& answer);
    static QString ModeLabel(const QString& mode);

    // An empty result keeps "no percentage available" apart from a real return of 0.
    static std::optional<double> ReturnOnMarginPct(const Trade& t);
    static QString HeadlinePct(const Trade& t);
    static QString AmountText(const Trade& t);
    static QString MoveText(const Trade& t);
    static QString TimeText(const Trade& t);
    // Never the whole number: the last three characters behind bullets, nothing for a number that short.
    static QString MaskAccount(const QString& account);
    static QString SummaryText(const Trade& t);
    static QColor PnlColor(double pnl);
    static QColor Mix(QColor a, QColor b, float t);
    static QString SafeFolder(const QString& name);
    static QString FileName(const Trade& t);
    // The card's file under the pictures folder; the folder is made when missing.
    static QString DefaultPath(const Trade& t, const QString& brandName);

    // The card drawn; every text drawn on it is added to drawnTexts when given.
    static QImage Render(const Trade& t, const std::optional<QFont>& fallback, const std::optional<client::ShareBrandPlan>& brand,
                         const std::optional<Options>& options, QStringList* drawnTexts = nullptr);
    static QByteArray RenderPng(const Trade& t, const std::optional<QFont>& fallback,
                                const std::optional<client::ShareBrandPlan>& brand, const std::optional<Options>& options);

    static QFont Mono(const QString& weight, const std::optional<QFont>& fallback);
    static QFont Sans(const std::optional<QFont>& fallback);
};

}  // namespace ondel::trading
