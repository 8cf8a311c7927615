/*
 * Holds the state a QML card binds to, split into groups that each share one notify signal: live
 * texts and rule states, editor fields, the confirmation strip and the last result. Live data
 * enters through OnTick and Refresh, while edits arrive as raw text and switches that BuildConfig
 * turns into a trading configuration or a refusal text. Commands from QML are the lower-case
 * invokables, and an action that has to wait for an answer is kept as a callable in _pending. The
 * card refers to its service weakly, so the two may be destroyed in either order.
 */
#pragma once

#include "app/viewmodels/DialogServices.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace ondel::app {

// The smart-rules card of one open position: its live line, rule states and editors, the arm and
// disarm buttons and the manual actions, each through a confirmation strip when the settings ask.
class SmartRulesViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    Q_PROPERTY(QString header READ Header CONSTANT FINAL)
    Q_PROPERTY(QString live READ Live NOTIFY Changed FINAL)
    Q_PROPERTY(QString statusText READ StatusText NOTIFY Changed FINAL)
    Q_PROPERTY(bool armed READ Armed NOTIFY Changed FINAL)
    Q_PROPERTY(QString firedText READ FiredText NOTIFY Changed FINAL)
    Q_PROPERTY(bool beOn MEMBER _beOn NOTIFY FieldsChanged FINAL)
    Q_PROPERTY(QString beTrigger MEMBER _beTrigger NOTIFY FieldsChanged FINAL)
    Q_PROPERTY(QString beOffset MEMBER _beOffset NOTIFY FieldsChanged FINAL)
    Q_PROPERTY(bool pcOn MEMBER _pcOn NOTIFY FieldsChanged FINAL)
    Q_PROPERTY(QString tp1 MEMBER _tp1 NOTIFY FieldsChanged FINAL)
    Q_PROPERTY(QString pcPct MEMBER _pcPct NOTIFY FieldsChanged FINAL)
    Q_PROPERTY(bool trOn MEMBER _trOn NOTIFY FieldsChanged FINAL)
    Q_PROPERTY(QString trDistance MEMBER _trDistance NOTIFY FieldsChanged FINAL)
    Q_PROPERTY(QString trStep MEMBER _trStep NOTIFY FieldsChanged FINAL)
    Q_PROPERTY(QString beState READ BeState NOTIFY Changed FINAL)
    Q_PROPERTY(QString pcState READ PcState NOTIFY Changed FINAL)
    Q_PROPERTY(QString trState READ TrState NOTIFY Changed FINAL)
    Q_PROPERTY(QString lastAction READ LastAction NOTIFY Changed FINAL)
    Q_PROPERTY(bool confirmVisible READ ConfirmVisible NOTIFY ConfirmChanged FINAL)
    Q_PROPERTY(QString confirmTitle READ ConfirmTitle NOTIFY ConfirmChanged FINAL)
    Q_PROPERTY(QString confirmDetail READ ConfirmDetail NOTIFY ConfirmChanged FINAL)
    Q_PROPERTY(QString confirmButton READ ConfirmButton NOTIFY ConfirmChanged FINAL)
    Q_PROPERTY(QString result READ Result WRITE SetResult NOTIFY ResultChanged FINAL)
    Q_PROPERTY(bool resultOk READ ResultOk NOTIFY ResultChanged FINAL)
public:
    using Action = std::function<QCoro::Task<ActionOutcome>()>;

    SmartRulesViewModel(SmartRulesService* service, const api::PositionInfo& position, QObject* parent = nullptr);

    // The header property is CONSTANT, so QML reads it without listening for changes; a later
    // change to _header would not reach the screen.
    QString Header() const { return _header; }
    QString Live() const { return _live; }
    QString StatusText() const { return _statusText; }
    bool Armed() const { return _armed; }
    QString FiredText() const { return _firedText; }
    QString BeState() const { return _beState; }
    QString PcState() const { return _pcState; }
    QString TrState() const { return _trState; }
    QString LastAction() const { return _lastAction; }
    bool ConfirmVisible() const { return _confirmVisible; }
    QString ConfirmTitle() const { return _confirmTitle; }
    QString ConfirmDetail() const { return _confirmDetail; }
    QString ConfirmButton() const { return _confirmButton; }
    QString Result() const { return _result; }
    bool ResultOk() const { return _resultOk; }
    // QML can write only the text. The success flag keeps its last value, so clearing the text
    // after a failure leaves resultOk false until the two-argument overload sets it.
    void SetResult(const QString& text) { SetResult(text, _resultOk); }

    // The engine's one-line description of a configuration.
    static QString Describe(const trading::SmartRules::Config& config, int digits);
    // The fields as a configuration, or the refusal.
    std::pair<std::optional<trading::SmartRules::Config>, QString> BuildConfig() const;

    Q_INVOKABLE void arm();
    Q_INVOKABLE void disarm();
    Q_INVOKABLE void chip(const QString& key);
    Q_INVOKABLE void confirmOk();
    Q_INVOKABLE void confirmCancel();
    QCoro::Task<> AcceptAsync();

signals:
    // Kept apart from FieldsChanged so that a price update makes QML read the live texts again
    // without touching the editors the user may be typing in.
    void Changed();
    // The editor properties are MEMBER properties: a write from QML goes straight into the field
    // and emits this signal when the value differs. C++ code that assigns the fields directly has
    // to emit it itself, or the editors keep showing the old text.
    void FieldsChanged();
    void ConfirmChanged();
    void ResultChanged();

private:
    void OnTick(const QString& symbol, double bid, double ask);
    void Refresh();
    void LoadConfig(const trading::SmartRules::Config& config, int digits);
    void Queue(bool ask, const QString& title, const QString& detail, const QString& button, Action action);
    void SetResult(const QString& text, bool ok);
    void HideConfirm();

    // Turns null by itself when the service is destroyed, so it must be tested before each use,
    // and again after a co_await.
    QPointer<SmartRulesService> _service;
    QString _positionId;
    int _digits = 5;
    QString _header, _live, _statusText, _firedText, _beState = QStringLiteral("off"), _pcState = QStringLiteral("off"),
                                                     _trState = QStringLiteral("off"), _lastAction;
    bool _armed = false;
    bool _beOn = false, _pcOn = false, _trOn = false;
    // Numbers stay as typed text until BuildConfig reads them, so half-typed or blank input can
    // sit here. _tp1 has no default and starts blank, unlike the other number fields.
    QString _beTrigger = QStringLiteral("10"), _beOffset = QStringLiteral("0"), _tp1, _pcPct = QStringLiteral("50"),
            _trDistance = QStringLiteral("20"), _trStep = QStringLiteral("1");
    bool _confirmVisible = false;
    QString _confirmTitle, _confirmDetail, _confirmButton = QStringLiteral("CONFIRM");
    QString _result;
    // Starts true, so a text set through the result property before any action has run is not
    // shown as a failure.
    bool _resultOk = true;
    Action _pending;
};

}  // namespace ondel::app
