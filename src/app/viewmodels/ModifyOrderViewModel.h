/*
 * Holds the state behind the modify-order card: a copy of the order, the texts being edited, a
 * unit for each leg and the latest market prices. Text setters only store and notify; nothing is
 * checked until Prepare, which either returns an Edit or leaves a message in the error property.
 * Ticks come in through Tick, and Prepare needs them when the entry moves. The result and
 * confirmation fields are written from outside and do not affect validation.
 */
#pragma once

#include "app/viewmodels/LegUnitState.h"
#include "shared/api/records/OrderInfo.h"
#include "shared/api/records/SlTpChange.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ondel::app {

// The modify-order card of a pending order: its entry (limit and stop orders only) and its stop loss and
// take profit as price, pips or money, validated into one edit that the card sends.
class ModifyOrderViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its card")
    Q_PROPERTY(QString header READ Header CONSTANT FINAL)
    Q_PROPERTY(QString stopLevelText READ StopLevelText CONSTANT FINAL)
    Q_PROPERTY(bool canMoveEntry READ CanMoveEntry CONSTANT FINAL)
    Q_PROPERTY(QString hint READ Hint CONSTANT FINAL)
    Q_PROPERTY(ondel::app::LegUnitState* slUnit READ SlUnit CONSTANT FINAL)
    Q_PROPERTY(ondel::app::LegUnitState* tpUnit READ TpUnit CONSTANT FINAL)
    Q_PROPERTY(QString slWatermark READ SlWatermark NOTIFY SlWatermarkChanged FINAL)
    Q_PROPERTY(QString tpWatermark READ TpWatermark NOTIFY TpWatermarkChanged FINAL)
    Q_PROPERTY(QString entry READ Entry WRITE SetEntry NOTIFY EntryChanged FINAL)
    Q_PROPERTY(QString sl READ Sl WRITE SetSl NOTIFY SlChanged FINAL)
    Q_PROPERTY(QString tp READ Tp WRITE SetTp NOTIFY TpChanged FINAL)
    Q_PROPERTY(QString marketText READ MarketText NOTIFY MarketTextChanged FINAL)
    Q_PROPERTY(QString error READ Error NOTIFY ErrorChanged FINAL)
    Q_PROPERTY(QString result READ Result WRITE SetResult NOTIFY ResultChanged FINAL)
    Q_PROPERTY(bool resultOk READ ResultOk WRITE SetResultOk NOTIFY ResultOkChanged FINAL)
    Q_PROPERTY(bool confirmVisible READ ConfirmVisible WRITE SetConfirmVisible NOTIFY ConfirmVisibleChanged FINAL)
    Q_PROPERTY(QString confirmDetail READ ConfirmDetail NOTIFY ConfirmDetailChanged FINAL)
public:
    // An empty NewEntry means the entry stays where it is; it does not mean zero. Equality
    // compares the entry as an exact double, which suits edits built from the same input.
    struct Edit {
        std::optional<double> NewEntry;
        api::SlTpChange Sl;
        api::SlTpChange Tp;
        QString Summary;
        bool operator==(const Edit&) const = default;
    };

    ModifyOrderViewModel(const api::OrderInfo& order, std::optional<int> stopLevel, QObject* parent = nullptr);

    void Tick(double bid, double ask);
    // Static and free of side effects: it reports bad text as an empty result and leaves the error
    // message to the caller.
    static std::optional<double> Parse(const QString& text);
    // Not const, since it clears the old error on entry and may set a new one. It does not change
    // the order or the typed texts, so it can be called again after a correction.
    std::optional<Edit> Prepare();

    const api::OrderInfo& Order() const { return _order; }
    std::optional<int> StopLevel() const { return _stopLevel; }
    // Points to a member, so it is valid only as long as this object and must not be deleted by
    // the caller. The same holds for TpUnit.
    LegUnitState* SlUnit() { return &_slUnit; }
    LegUnitState* TpUnit() { return &_tpUnit; }
    QString Currency() const { return _currency; }
    void SetCurrency(const QString& currency);
    double Bid() const { return _bid; }
    double Ask() const { return _ask; }
    // Computed on each read from the unit state and the currency. Anything new that feeds into it
    // must also emit the watermark signal, as the constructor's connections and SetCurrency do.
    QString SlWatermark() const { return _slUnit.Watermark(QStringLiteral("SL"), _currency); }
    QString TpWatermark() const { return _tpUnit.Watermark(QStringLiteral("TP"), _currency); }
    bool CanMoveEntry() const;
    QString Header() const;
    QString StopLevelText() const;
    QString Hint() const;

    QString Entry() const { return _entry; }
    void SetEntry(const QString& v) { Set(_entry, v, &ModifyOrderViewModel::EntryChanged); }
    QString Sl() const { return _sl; }
    void SetSl(const QString& v) { Set(_sl, v, &ModifyOrderViewModel::SlChanged); }
    QString Tp() const { return _tp; }
    void SetTp(const QString& v) { Set(_tp, v, &ModifyOrderViewModel::TpChanged); }
    QString MarketText() const { return _marketText; }
    QString Error() const { return _error; }
    QString Result() const { return _result; }
    void SetResult(const QString& v) { Set(_result, v, &ModifyOrderViewModel::ResultChanged); }
    bool ResultOk() const { return _resultOk; }
    void SetResultOk(bool v) { Set(_resultOk, v, &ModifyOrderViewModel::ResultOkChanged); }
    bool ConfirmVisible() const { return _confirmVisible; }
    void SetConfirmVisible(bool v) { Set(_confirmVisible, v, &ModifyOrderViewModel::ConfirmVisibleChanged); }
    QString ConfirmDetail() const { return {}; }

signals:
    void SlWatermarkChanged();
    void TpWatermarkChanged();
    void EntryChanged();
    void SlChanged();
    void TpChanged();
    void MarketTextChanged();
    void ErrorChanged();
    void ResultChanged();
    void ResultOkChanged();
    void ConfirmVisibleChanged();
    void ConfirmDetailChanged();

private:
    // Skips the signal when the value is unchanged, so a repeated tick with the same prices does
    // not update the view.
    template <typename T>
    void Set(T& field, const T& value, void (ModifyOrderViewModel::*own)()) {
        if (field == value)
            return;
        field = value;
        emit(this->*own)();
    }
    // Private, and the property has no WRITE, so messages come only from inside this class.
    void SetError(const QString& v) { Set(_error, v, &ModifyOrderViewModel::ErrorChanged); }

    // A copy taken at construction. Prepare measures changes against it, so a later update of the
    // order elsewhere is not seen here.
    api::OrderInfo _order;
    // Empty when no stop level was given; it is passed on to the validators in that form.
    std::optional<int> _stopLevel;
    LegUnitState _slUnit;
    LegUnitState _tpUnit;
    QString _currency = QStringLiteral("USD");
    // Zero means no price has arrived yet, and Prepare refuses to move the entry while either side
    // is not above zero.
    double _bid = 0;
    double _ask = 0;
    // The entry and both legs are kept as typed text, so unfinished input survives until Prepare
    // parses it.
    QString _entry, _sl, _tp, _marketText, _error, _result;
    bool _resultOk = true;
    bool _confirmVisible = false;
};

}  // namespace ondel::app
