/*
 * Holds the fixed words and declares the number formatting shared by the risk and margin screens.
 * Callers take labels from the constants and pass values through the static functions, which keep
 * no state and can be called in any order. RiskImpact builds its confirmation rows from both, so a
 * changed label or format shows there too. Amounts come either as double or as ExactDecimal, and
 * the overload is picked by the argument's type.
 */
#pragma once

#include "shared/core/ExactDecimal.h"

#include <QString>

#include <optional>

namespace ondel::backoffice {

// Words of the risk and margin screens: column titles, section titles and number texts (invariant culture).
class RiskText {
public:
    // Being inline, each constant is one object shared by the source files that include this
    // header, not a copy in each.
    static inline const QString Account = QStringLiteral("ACCOUNT");
    static inline const QString Client = QStringLiteral("CLIENT");
    static inline const QString Status = QStringLiteral("STATUS");
    static inline const QString Level = QStringLiteral("MARGIN LEVEL (%)");
    static inline const QString Ccy = QStringLiteral("CCY");
    static inline const QString Equity = QStringLiteral("EQUITY");
    static inline const QString Free = QStringLiteral("FREE MARGIN");
    static inline const QString Used = QStringLiteral("USED MARGIN");
    static inline const QString Floating = QStringLiteral("FLOATING P/L");
    static inline const QString Positions = QStringLiteral("POSITIONS");
    static inline const QString Volume = QStringLiteral("OPEN VOLUME (LOTS)");
    // Also the title of the menu that RiskSettingsMenu::Build returns.
    static inline const QString SettingsTitle = QStringLiteral("RISK SETTINGS");
    static inline const QString MarginTitle = QStringLiteral("MARGIN");
    static inline const QString OpenMargin = QStringLiteral("OPEN MARGIN SCREEN");
    // The closing angle mark is part of the text, so a comparison or a width measured on this
    // title has to include it.
    static inline const QString TradingHalt = QStringLiteral("TRADING HALT \u203A");
    static inline const QString KpiAtCall = QStringLiteral("ACCOUNTS AT MARGIN CALL");
    static inline const QString KpiFloating = QStringLiteral("CLIENT FLOATING P/L");
    static inline const QString SecDealing = QStringLiteral("DEALING");
    static inline const QString SecLimits = QStringLiteral("LIMITS");
    static inline const QString SecTrading = QStringLiteral("TRADING STATE");
    // The row labels differ from the field labels further down in case and wording.
    // RiskImpact::ClearSlippage uses this one and RejectRow, and RemoveLimits uses LotsRow and
    // PositionsRow.
    static inline const QString AcceptRow = QStringLiteral("Auto-accept slippage (%)");
    static inline const QString RejectRow = QStringLiteral("Auto-reject slippage (%)");
    static inline const QString LotsRow = QStringLiteral("Max open volume (lots)");
    static inline const QString PositionsRow = QStringLiteral("Max positions per account");
    static inline const QString SlippageTitle = QStringLiteral("AUTO-ACCEPT / AUTO-REJECT SLIPPAGE");
    static inline const QString LimitsTitle = QStringLiteral("LIMITS");
    static inline const QString AcceptField = QStringLiteral("ACCEPT (%)");
    static inline const QString RejectField = QStringLiteral("REJECT (%)");
    static inline const QString LotsField = QStringLiteral("MAX OPEN VOLUME (LOTS)");
    static inline const QString PositionsField = QStringLiteral("MAX POSITIONS PER ACCOUNT");
    static inline const QString ClearSlippageTitle = QStringLiteral("CLEAR SLIPPAGE RULES");
    static inline const QString RemoveLimitsTitle = QStringLiteral("REMOVE LIMITS");
    // CloseManyTitle returns this text too when just one account is involved.
    static inline const QString CloseAllTitle = QStringLiteral("CLOSE ALL POSITIONS");

    static QString Currency(const QString& text) { return text; }
    // "−" (the true minus) for a negative amount, then the absolute amount "#,##0.00".
    static QString SignedMoney(double amount);
    // For sums that must stay exact, such as the totals per currency in RiskImpact::CloseMany;
    // converting them to double first would bring back binary rounding.
    static QString SignedMoney(const core::ExactDecimal& amount);
    // An empty currency gives the bare amount with no trailing space; otherwise 12.5 with "EUR"
    // reads "12.50 EUR".
    static QString SignedMoney(double amount, const QString& currency);
    static QString SignedMoney(const core::ExactDecimal& amount, const QString& currency);
    static QString Money(double amount);
    static QString LotsText(double amount);
    // One decimal and no percent sign, as the column title already carries it. No level gives an
    // empty text, which stays distinct from a level of "0.0".
    static QString LevelText(std::optional<double> level);
    // The text is not parsed or reformatted: "0.50" gives "0.50 %", and empty gives "not set".
    static QString Pct(const QString& text);
    // The stored limit read as a number: "#,##0.##" + " lots"; "no limit" when empty or unreadable.
    static QString Lots(const QString& text);
    // Zero and negative counts both read "no limit".
    static QString MaxPositions(int count);
    static QString Trading(bool halted) { return halted ? QStringLiteral("TRADING HALTED") : QStringLiteral("OPEN"); }
    static QString CloseManyTitle(int count);
    static QString WatchStat(int withPositions, int atCall);
    static QString MarginStat(int accounts, int atCall);
    static QString KpiAtStopOut(int count) { return QString::number(count) + QStringLiteral(" AT STOP-OUT"); }
};

}  // namespace ondel::backoffice
