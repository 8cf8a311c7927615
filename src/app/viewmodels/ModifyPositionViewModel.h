/*
 * Gives QML a set of texts and flags with change signals, and gives the owning C++ code calls that
 * feed data in and take checked requests out. Data enters through Refresh, Tick, SetCurrency and
 * SetRateFor; typed text enters through the writable properties. The Prepare methods combine the
 * two. Nearly all writes go through Set, which signals only a real change, so two-way bindings
 * settle. The confirm and result members are plain storage that this class does not fill itself.
 */
#pragma once

#include "app/viewmodels/LegUnitState.h"
#include "shared/api/records/PositionInfo.h"
#include "shared/api/records/SlTpChange.h"
#include "shared/api/records/SymbolInfo.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QVariant>

#include <functional>
#include <optional>

namespace ondel::app {

// The modify-position card: one position with its live price and P/L, its stop loss and take profit as
// price, pips or money, and a whole or partial close. It validates; the card confirms and sends.
class ModifyPositionViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its card")
    Q_PROPERTY(QString header READ Header NOTIFY HeaderChanged FINAL)
    Q_PROPERTY(QString openText READ OpenText NOTIFY OpenTextChanged FINAL)
    Q_PROPERTY(QString currentText READ CurrentText NOTIFY CurrentTextChanged FINAL)
    Q_PROPERTY(QString pnlLabel READ PnlLabel CONSTANT FINAL)
    Q_PROPERTY(QString pnlText READ PnlText NOTIFY PnlTextChanged FINAL)
    Q_PROPERTY(QVariant pnlUp READ PnlUpValue NOTIFY PnlUpChanged FINAL)
    Q_PROPERTY(ondel::app::LegUnitState* slUnit READ SlUnit CONSTANT FINAL)
    Q_PROPERTY(ondel::app::LegUnitState* tpUnit READ TpUnit CONSTANT FINAL)
    Q_PROPERTY(QString sl READ Sl WRITE SetSl NOTIFY SlChanged FINAL)
    Q_PROPERTY(QString tp READ Tp WRITE SetTp NOTIFY TpChanged FINAL)
    Q_PROPERTY(QString slWatermark READ SlWatermark NOTIFY SlWatermarkChanged FINAL)
    Q_PROPERTY(QString tpWatermark READ TpWatermark NOTIFY TpWatermarkChanged FINAL)
    Q_PROPERTY(QString legHint READ LegHint NOTIFY LegHintChanged FINAL)
    Q_PROPERTY(QString closeLots READ CloseLots WRITE SetCloseLots NOTIFY CloseLotsChanged FINAL)
    Q_PROPERTY(QString closeHint READ CloseHint NOTIFY CloseHintChanged FINAL)
    Q_PROPERTY(bool closeIsSell READ CloseIsSell NOTIFY HeaderChanged FINAL)
    Q_PROPERTY(QString closeButtonText READ CloseButtonText NOTIFY CloseButtonTextChanged FINAL)
    Q_PROPERTY(QString error READ Error NOTIFY ErrorChanged FINAL)
    Q_PROPERTY(QString result READ Result WRITE SetResult NOTIFY ResultChanged FINAL)
    Q_PROPERTY(bool resultOk READ ResultOk WRITE SetResultOk NOTIFY ResultOkChanged FINAL)
    Q_PROPERTY(bool confirmVisible READ ConfirmVisible WRITE SetConfirmVisible NOTIFY ConfirmVisibleChanged FINAL)
    Q_PROPERTY(QString confirmTitle READ ConfirmTitle WRITE SetConfirmTitle NOTIFY ConfirmTitleChanged FINAL)
    Q_PROPERTY(QString confirmDetail READ ConfirmDetail WRITE SetConfirmDetail NOTIFY ConfirmDetailChanged FINAL)
    Q_PROPERTY(QString confirmNote READ ConfirmNote WRITE SetConfirmNote NOTIFY ConfirmNoteChanged FINAL)
    Q_PROPERTY(QString confirmButton READ ConfirmButton WRITE SetConfirmButton NOTIFY ConfirmButtonChanged FINAL)
public:
    // What a modification sends for the two levels, and its wording for the confirmation.
    struct LegChange {
        // A leg whose Touch flag is false was not changed by the user. At least one of the two is
        // touched in a value returned by PrepareLegs.
        api::SlTpChange Sl;
        api::SlTpChange Tp;
        // The non-empty leg descriptions, stop loss first, joined by a middle dot.
        QString Summary;
        // Two changes are equal only if both legs and the wording agree.
        bool operator==(const LegChange&) const = default;
    };
    using RateFn = std::function<std::optional<double>()>;

    // Position and symbol are copied, so the caller's objects need not outlive this one. Without a
    // symbol there is no stop level to check and the lot minimum and step are 0.01.
    ModifyPositionViewModel(const api::PositionInfo& position, const std::optional<api::SymbolInfo>& symbol, QObject* parent = nullptr);

    void Refresh(const api::PositionInfo& position);
    // Stores both prices even if the one this position uses is not positive yet.
    void Tick(double bid, double ask);
    void Reprice();
    // Empty means that the error text holds the reason. The typed fields are left as they are
    // either way, so the user can correct them.
    std::optional<LegChange> PrepareLegs();
    // Returns the lots to close as typed, at most the open volume within a tiny tolerance, or
    // empty with the error text set.
    std::optional<double> PrepareClose();
    void UpdateCloseButton();
    static QString ServerSl(const api::PositionInfo& p);
    static QString ServerTp(const api::PositionInfo& p);
    static bool Same(std::optional<double> a, std::optional<double> b);

    const api::PositionInfo& Position() const { return _position; }
    const std::optional<api::SymbolInfo>& Symbol() const { return _symbol; }
    // Points to a member, so it must not be deleted and is valid only as long as this object.
    LegUnitState* SlUnit() { return &_slUnit; }
    LegUnitState* TpUnit() { return &_tpUnit; }
    // The function is called on each usable tick, so whatever it captures must stay alive as long
    // as it is set. Setting it does not refresh the P/L; call Reprice for that.
    void SetRateFor(RateFn rateFor) { _rateFor = std::move(rateFor); }
    bool HasRateFor() const { return bool(_rateFor); }
    QString Currency() const { return _currency; }
    void SetCurrency(const QString& currency);
    double Bid() const { return _bid; }
    double Ask() const { return _ask; }
    // The price at which the position would close: a buy closes at the bid, a sell at the ask.
    // With 1.1000 / 1.1002 a buy gives 1.1000 and a sell 1.1002. It is 0 before the first tick.
    double Reference() const { return _position.IsBuy ? _bid : _ask; }
    // Closing a buy means selling. The property shares HeaderChanged because the header text
    // contains the side, so a change of side always changes it.
    bool CloseIsSell() const { return _position.IsBuy; }
    QString PnlLabel() const;
    QString SlWatermark() const { return _slUnit.Watermark(QStringLiteral("SL"), _currency); }
    QString TpWatermark() const { return _tpUnit.Watermark(QStringLiteral("TP"), _currency); }

    QString Header() const { return _header; }
    QString OpenText() const { return _openText; }
    QString CurrentText() const { return _currentText; }
    QString PnlText() const { return _pnlText; }
    std::optional<bool> PnlUp() const { return _pnlUp; }
    // Has three states for QML: true, false, and undefined when there is no direction.
    QVariant PnlUpValue() const { return _pnlUp ? QVariant(*_pnlUp) : QVariant(); }
    QString Sl() const { return _sl; }
    // Changes only the field and leaves _shownSl alone; the difference between the two is how
    // Refresh recognises an edit.
    void SetSl(const QString& v) { Set(_sl, v, &ModifyPositionViewModel::SlChanged); }
    QString Tp() const { return _tp; }
    void SetTp(const QString& v) { Set(_tp, v, &ModifyPositionViewModel::TpChanged); }
    QString CloseLots() const { return _closeLots; }
    void SetCloseLots(const QString& v);
    QString CloseButtonText() const { return _closeButtonText; }
    QString LegHint() const { return _legHint; }
    QString CloseHint() const { return _closeHint; }
    QString Error() const { return _error; }
    QString Result() const { return _result; }
    void SetResult(const QString& v) { Set(_result, v, &ModifyPositionViewModel::ResultChanged); }
    bool ResultOk() const { return _resultOk; }
    void SetResultOk(bool v) { Set(_resultOk, v, &ModifyPositionViewModel::ResultOkChanged); }
    bool ConfirmVisible() const { return _confirmVisible; }
    void SetConfirmVisible(bool v) { Set(_confirmVisible, v, &ModifyPositionViewModel::ConfirmVisibleChanged); }
    QString ConfirmTitle() const { return _confirmTitle; }
    void SetConfirmTitle(const QString& v) { Set(_confirmTitle, v, &ModifyPositionViewModel::ConfirmTitleChanged); }
    QString ConfirmDetail() const { return _confirmDetail; }
    void SetConfirmDetail(const QString& v) { Set(_confirmDetail, v, &ModifyPositionViewModel::ConfirmDetailChanged); }
    QString ConfirmNote() const { return _confirmNote; }
    void SetConfirmNote(const QString& v) { Set(_confirmNote, v, &ModifyPositionViewModel::ConfirmNoteChanged); }
    QString ConfirmButton() const { return _confirmButton; }
    void SetConfirmButton(const QString& v) { Set(_confirmButton, v, &ModifyPositionViewModel::ConfirmButtonChanged); }

signals:
    void HeaderChanged();
    void OpenTextChanged();
    void CurrentTextChanged();
    void PnlTextChanged();
    void PnlUpChanged();
    void SlChanged();
    void TpChanged();
    // Sent when the unit, the reason or the currency changes, since the watermark is computed on
    // reading and not stored.
    void SlWatermarkChanged();
    void TpWatermarkChanged();
    void LegHintChanged();
    void CloseLotsChanged();
    void CloseHintChanged();
    void CloseButtonTextChanged();
    void ErrorChanged();
    void ResultChanged();
    void ResultOkChanged();
    void ConfirmVisibleChanged();
    void ConfirmTitleChanged();
    void ConfirmDetailChanged();
    void ConfirmNoteChanged();
    void ConfirmButtonChanged();

private:
    // The value is stored before the signal goes out, so handlers already read the new one. Field
    // and value must have exactly the same type, or T cannot be deduced.
    template <typename T>
    void Set(T& field, const T& value, void (ModifyPositionViewModel::*own)()) {
        if (field == value)
            return;
        field = value;
        emit(this->*own)();
    }
    void SetError(const QString& v) { Set(_error, v, &ModifyPositionViewModel::ErrorChanged); }
    void BuildHeader();
    static std::optional<double> ReadLots(const QString& text);

    // A private copy that Refresh replaces as a whole.
    api::PositionInfo _position;
    // Set in the constructor and not changed afterwards, so Refresh works with the same lot limits
    // and stop level.
    std::optional<api::SymbolInfo> _symbol;
    LegUnitState _slUnit;
    LegUnitState _tpUnit;
    RateFn _rateFor;
    QString _currency = QStringLiteral("USD");
    // Zero means that no price has arrived, which Refresh and Reprice test before they repeat a
    // tick.
    double _bid = 0;
    double _ask = 0;
    QString _header, _openText, _currentText, _pnlText;
    std::optional<bool> _pnlUp = true;
    // The _shown texts are the last ones built from server data; the other two hold what the field
    // contains now, including edits.
    QString _sl, _tp, _shownSl, _shownTp;
    QString _closeLots;
    QString _closeButtonText = QStringLiteral("CLOSE");
    QString _legHint, _closeHint, _error, _result;
    bool _resultOk = true;
    bool _confirmVisible = false;
    QString _confirmTitle, _confirmDetail, _confirmNote;
    QString _confirmButton = QStringLiteral("CONFIRM");
};

}  // namespace ondel::app
