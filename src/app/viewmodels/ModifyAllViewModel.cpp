/*
 * Turns the mode and text chosen for each leg into a preview per position and, on Prepare, into at
 * most one bulk level for the stop loss and one for the take profit. Every change of mode or text
 * runs RefreshExample, which clears the error and rebuilds the preview, while full validation
 * waits for Prepare. LevelOf reports failure through the shared error text, so Prepare clears that
 * text first and reads it after each leg. ShowResults then matches the outcome rows to the held
 * positions by id and switches the card from form to results.
 */
#include "app/viewmodels/ModifyAllViewModel.h"

#include "shared/api/records/Tickets.h"
#include "shared/core/Decimal.h"
#include "shared/core/NumberFormat.h"
#include "shared/core/PriceRounding.h"
#include "shared/io/Json.h"
#include "shared/trading/positions/GroupedPositions.h"
#include "shared/trading/positions/ModifyAll.h"
#include "shared/trading/ticket/AmountSlTp.h"
#include "shared/trading/ticket/AmountSupport.h"

#include <QSet>

#include <cmath>

namespace ondel::app {

using core::Decimal;
using trading::AmountSlTp;
using trading::AmountSupport;
using trading::ModifyAll;

namespace {

// Points in one pip: 10 for a symbol with decimals, 1 for one quoted in whole numbers. With 5
// digits, 15 pips are 150 points; with 0 digits they are 15.
int PipFactor(int digits) { return digits > 0 ? 10 : 1; }

QString Shortest(double v) { return Decimal::ToText(v); }

}  // namespace

ModifyAllViewModel::ModifyAllViewModel(const QString& symbol, const QList<api::PositionInfo>& positions, QObject* parent)
    : QObject(parent), _symbol(symbol), _positions(positions) {
    // The amount mode is offered only when support for it is proven at construction. The lists are
    // not rebuilt afterwards, in line with their CONSTANT properties.
    const bool amounts = AmountSupport::Shared().Proven();
    const auto modes = [&](bool sl) {
        QList<std::optional<double>> levels;
        for (const auto& p : _positions)
            levels.append(sl ? p.SlPrice : p.TpPrice);
        // The keep label goes first because the constructor takes the first entry as the starting
        // mode, so an untouched card changes nothing.
        QStringList out{KeepLabel(levels), PriceMode, PipsMode};
        if (amounts)
            out.append(AmountMode);
        out.append(RemoveMode);
        return out;
    };
    _slModes = modes(true);
    _tpModes = modes(false);
    _slMode = _slModes.first();
    _tpMode = _tpModes.first();
    // Assigned directly rather than through Set, as nothing can be connected to this object's
    // signals yet.
    _previewSummary = SummaryLine();
}

QString ModifyAllViewModel::CountText() const {
    return trading::GroupedPositions::CountText(static_cast<int>(_positions.size()));
}

QString ModifyAllViewModel::SummaryLine() const {
    QList<ModifyAll::Leg> legs;
    for (const auto& p : _positions)
        legs.append({p.Volume, p.IsBuy});
    return ModifyAll::SummaryLine(legs);
}

// Compares every level with the first one. A missing level differs from a present one, so {1.1,
// none} gives the mixed label, while {none, none} and an empty list give the plain one.
QString ModifyAllViewModel::KeepLabel(const QList<std::optional<double>>& levels) {
    for (const auto& level : levels) {
        // Read inside the loop, so an empty list never reaches first(). The 1e-9 tolerance below
        // keeps floating-point noise from counting as a difference.
        const auto& first = levels.first();
        const bool differ = level.has_value() != first.has_value() || (level && std::abs(*level - *first) >= 1e-9);
        if (differ)
            return KeepMixed;
    }
    return Keep;
}

// Every mode except pips maps to the price key, including keep, amount and remove; for those the
// callers pass an empty text or the remove flag alongside.
QString ModifyAllViewModel::KeyOf(const QString& mode) { return mode == PipsMode ? ModifyAll::Points : ModifyAll::Price; }

// Converts pips to points for the preview: "2.5" with 5 digits becomes 2.5 * 10 = 25 points. Other
// modes, and text that does not parse, come back unchanged. Rounding to 6 decimals drops noise
// from the multiplication.
QString ModifyAllViewModel::AsPoints(const QString& mode, const QString& text, int digits) {
    if (mode != PipsMode)
        return text;
    const auto v = ModifyAll::ParseNumber(text);
    return v ? Shortest(Decimal::RoundHalfEven(*v * PipFactor(digits), 6)) : text;
}

// Gives an empty string both for other modes and for an amount that does not normalize, so a
// half-typed amount merely leaves the preview without that part; the error is raised in Prepare.
QString ModifyAllViewModel::AmountPart(const QString& label, const QString& mode, const QString& text) const {
    if (mode != AmountMode)
        return {};
    const auto n = AmountSlTp::Normalize(text, label);
    return n.Amount ? label + u' ' + AmountSlTp::Cell(*n.Amount, _currency) : QString();
}

void ModifyAllViewModel::SetError(const QString& value) { Set(_error, value, &ModifyAllViewModel::ErrorChanged); }

void ModifyAllViewModel::SetSlMode(const QString& value) {
    if (_slMode == value)
        return;
    _slMode = value;
    // Emitted after the mode is stored, since the enabled state is computed from the mode when it
    // is read.
    emit SlTextEnabledChanged();
    RefreshExample();
    emit SlModeChanged();
}

void ModifyAllViewModel::SetSlText(const QString& value) {
    if (_slText == value)
        return;
    _slText = value;
    RefreshExample();
    emit SlTextChanged();
}

void ModifyAllViewModel::SetTpMode(const QString& value) {
    if (_tpMode == value)
        return;
    _tpMode = value;
    emit TpTextEnabledChanged();
    RefreshExample();
    emit TpModeChanged();
}

void ModifyAllViewModel::SetTpText(const QString& value) {
    if (_tpText == value)
        return;
    _tpText = value;
    RefreshExample();
    emit TpTextChanged();
}

void ModifyAllViewModel::SetBusy(bool value) { Set(_busy, value, &ModifyAllViewModel::BusyChanged); }

// Rebuilds the whole preview from the current modes and texts. It also clears the error, so a
// message from an earlier Prepare disappears with the next edit.
void ModifyAllViewModel::RefreshExample() {
    SetError(QString());
    _preview.Clear();
    Set(_previewSummary, SummaryLine(), &ModifyAllViewModel::PreviewSummaryChanged);
    for (const auto& p : _positions) {
        // Keep and amount send no text to PositionLine. An amount such as 50 would otherwise be
        // taken for a price, because KeyOf maps that mode to the price key; amounts are added
        // separately below.
        const QString sl = IsKeep(_slMode) || _slMode == AmountMode ? QString() : AsPoints(_slMode, _slText, p.Digits);
        const QString tp = IsKeep(_tpMode) || _tpMode == AmountMode ? QString() : AsPoints(_tpMode, _tpText, p.Digits);
        const QString label = api::Tickets::Label(p.Ticket);
        QString line = ModifyAll::PositionLine(label, p.IsBuy, p.Volume, p.OpenPrice, p.Digits, KeyOf(_slMode), sl, _slMode == RemoveMode,
                                               KeyOf(_tpMode), tp, _tpMode == RemoveMode);
        QStringList amounts;
        for (const QString& part : {AmountPart(QStringLiteral("SL"), _slMode, _slText), AmountPart(QStringLiteral("TP"), _tpMode, _tpText)})
            if (!part.isEmpty())
                amounts.append(part);
        // A position with amounts but no price or pips change has an empty line so far, so it
        // starts from the ticket label. A position with neither adds no preview line.
        if (!amounts.isEmpty()) {
            if (line.isEmpty())
                line = label;
            line += QStringLiteral(" \u00B7 ") + amounts.join(QStringLiteral(" \u00B7 "));
        }
        if (!line.isEmpty())
            _preview.Append(line);
    }
}

// Converts one leg into the level to send. An empty result means either "leave this leg alone" or
// "invalid input"; only the error text tells them apart, so the caller must look at it after each
// call.
std::optional<api::BulkLevel> ModifyAllViewModel::LevelOf(const QString& name, bool isSl, const QString& mode, const QString& text) {
    // Tested before the empty-text check, because remove needs no text and would otherwise be read
    // as no change.
    if (mode == RemoveMode)
        return api::BulkLevel::Clear;
    if (IsKeep(mode) || text.trimmed().isEmpty())
        return std::nullopt;
    if (mode == AmountMode) {
        // Support is asked again here, since the mode was offered on what was known at
        // construction.
        const QString reason = AmountSupport::Shared().UnavailableReason(AmountSupport::TerminalScope);
        if (!reason.isEmpty()) {
            SetError(reason);
            return std::nullopt;
        }
        const auto n = AmountSlTp::Normalize(text, isSl ? QStringLiteral("SL") : QStringLiteral("TP"));
        if (n.Error) {
            SetError(*n.Error);
            return std::nullopt;
        }
        return api::BulkLevel::Amount(*n.Amount);
    }
    const auto v = ModifyAll::ParseNumber(text);
    if (!v) {
        SetError(name + QStringLiteral(" is not a number"));
        return std::nullopt;
    }
    if (mode == PipsMode) {
        // One points value goes out for the whole group, so all positions must share one factor.
        // Digits of 5 and 3 both give 10 and pass; 5 and 0 give 10 and 1, and are rejected.
        QSet<int> factors;
        for (const auto& p : _positions)
            factors.insert(PipFactor(p.Digits));
        if (factors.size() > 1) {
            SetError(name + QStringLiteral(": these positions have different pip sizes; set it in price instead"));
            return std::nullopt;
        }
        // With no positions there is no factor to read, and 10 is used.
        const int factor = factors.isEmpty() ? 10 : *factors.begin();
        return api::BulkLevel::Points(Shortest(Decimal::RoundHalfEven(*v * factor, 6)));
    }
    return api::BulkLevel::Price(Shortest(*v));
}

ModifyAllViewModel::Prepared ModifyAllViewModel::Prepare() {
    // A leftover message would make the checks below treat a valid leg as failed.
    SetError(QString());
    const auto sl = LevelOf(QStringLiteral("Stop loss"), true, _slMode, _slText);
    if (!_error.isEmpty())
        return {};
    const auto tp = LevelOf(QStringLiteral("Take profit"), false, _tpMode, _tpText);
    if (!_error.isEmpty())
        return {};
    // Reached without an error when both legs are on keep or have blank text.
    if (!sl && !tp) {
        SetError(QStringLiteral("Nothing to change"));
        return {};
    }
    return {true, sl, tp};
}

// Builds the confirmation text when at least one leg is set to remove; an empty result means no
// question is needed. It reads only the modes and does not validate the other leg.
std::optional<QString> ModifyAllViewModel::RemoveQuestion() const {
    const bool sl = _slMode == RemoveMode, tp = _tpMode == RemoveMode;
    if (!sl && !tp)
        return std::nullopt;
    const QString what = sl && tp ? QStringLiteral("the stop loss and take profit")
                         : sl     ? QStringLiteral("the stop loss")
                                  : QStringLiteral("the take profit");
    return QStringLiteral("Remove ") + what + QStringLiteral(" from ") + CountText() + u'?';
}

void ModifyAllViewModel::ShowResults(bool ok, const QString& summary, const QList<api::BulkModifyRow>& rows) {
    _results.Clear();
    // Rows are matched by position id, not by order. A row whose id is not among the held
    // positions is still shown, under its raw id and with prices at 5 digits.
    for (const api::BulkModifyRow& row : rows) {
        const api::PositionInfo* pos = nullptr;
        for (const auto& p : _positions) {
            if (p.Id == row.PositionId) {
                pos = &p;
                break;
            }
        }
        const QString position = pos ? api::Tickets::Label(pos->Ticket) + u' ' + (pos->IsBuy ? QStringLiteral("Buy") : QStringLiteral("Sell")) +
                                           u' ' + core::NumberFormat::Unsigned(pos->Volume, 2, false)
                                     : row.PositionId;
        const int digits = pos ? pos->Digits : 5;
        QStringList details;
        // A level the server wrote as something other than a decimal number is left out of the details.
        const auto price = [&](const char* label, const std::optional<QString>& text) {
            if (!text)
                return;
            const auto v = io::ParseInvariantDouble(text->trimmed());
            if (v)
                details.append(QString::fromLatin1(label) + core::PriceRounding::Format(*v, digits));
        };
        price("SL ", row.SlPrice);
        price("TP ", row.TpPrice);
        if (row.SlAmount)
            details.append(QStringLiteral("SL ") + AmountSlTp::Cell(*row.SlAmount, _currency));
        if (row.TpAmount)
            details.append(QStringLiteral("TP ") + AmountSlTp::Cell(*row.TpAmount, _currency));
        // A refused row shows the error and ignores any details. A passed row lists its levels, or
        // just "Passed" when there are none.
        const QString text = !row.Ok               ? QStringLiteral("Refused \u00B7 ") + row.Error
                             : !details.isEmpty() ? QStringLiteral("Passed \u00B7 ") + details.join(u' ')
                                                  : QStringLiteral("Passed");
        _results.Append({position, row.Ok, text});
    }
    Set(_summary, summary, &ModifyAllViewModel::SummaryChanged);
    Set(_summaryOk, ok, &ModifyAllViewModel::SummaryOkChanged);
    // The switch to the results happens once, after rows and summary are in place, so the view
    // never shows a half-filled outcome. A later call replaces the contents without repeating
    // these two signals.
    if (!_applied) {
        _applied = true;
        emit ShowFormChanged();
        emit AppliedChanged();
    }
}

}  // namespace ondel::app
