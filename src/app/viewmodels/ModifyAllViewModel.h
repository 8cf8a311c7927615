/*
 * Holds the state behind the modify-all card and tells QML when it changes. The modes are the
 * visible labels themselves, so the setters, the preview and the validation all compare against
 * the constants declared here. A caller edits modes and texts, asks RemoveQuestion whether a
 * confirmation is due, takes the levels from Prepare and hands the outcome to ShowResults. The
 * positions are a copy made at construction, which is why the count, the title and the mode lists
 * can be CONSTANT.
 */
#pragma once

#include "app/viewmodels/ModifyAllResultRow.h"
#include "app/viewmodels/ValueListModel.h"
#include "shared/api/records/BulkLevel.h"
#include "shared/api/records/BulkModifyResult.h"
#include "shared/api/records/PositionInfo.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QStringList>

#include <optional>

namespace ondel::app {

// The modify-all card of one symbol group: a mode and value for the stop loss and the take profit, a live
// preview per position, the validated bulk levels, and the per-position outcome.
class ModifyAllViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its card")
    Q_PROPERTY(QString symbol READ Symbol CONSTANT FINAL)
    Q_PROPERTY(QString title READ Title CONSTANT FINAL)
    Q_PROPERTY(QString countText READ CountText CONSTANT FINAL)
    Q_PROPERTY(QStringList slModes READ SlModes CONSTANT FINAL)
    Q_PROPERTY(QStringList tpModes READ TpModes CONSTANT FINAL)
    Q_PROPERTY(ondel::app::ValueListModel* results READ ResultsModel CONSTANT FINAL)
    Q_PROPERTY(ondel::app::ValueListModel* preview READ PreviewModel CONSTANT FINAL)
    Q_PROPERTY(QString slMode READ SlMode WRITE SetSlMode NOTIFY SlModeChanged FINAL)
    Q_PROPERTY(QString slText READ SlText WRITE SetSlText NOTIFY SlTextChanged FINAL)
    Q_PROPERTY(QString tpMode READ TpMode WRITE SetTpMode NOTIFY TpModeChanged FINAL)
    Q_PROPERTY(QString tpText READ TpText WRITE SetTpText NOTIFY TpTextChanged FINAL)
    Q_PROPERTY(QString error READ Error NOTIFY ErrorChanged FINAL)
    Q_PROPERTY(bool busy READ Busy WRITE SetBusy NOTIFY BusyChanged FINAL)
    Q_PROPERTY(bool applied READ Applied NOTIFY AppliedChanged FINAL)
    Q_PROPERTY(QString summary READ Summary NOTIFY SummaryChanged FINAL)
    Q_PROPERTY(bool summaryOk READ SummaryOk NOTIFY SummaryOkChanged FINAL)
    Q_PROPERTY(QString previewSummary READ PreviewSummary NOTIFY PreviewSummaryChanged FINAL)
    Q_PROPERTY(bool showForm READ ShowForm NOTIFY ShowFormChanged FINAL)
    Q_PROPERTY(bool slTextEnabled READ SlTextEnabled NOTIFY SlTextEnabledChanged FINAL)
    Q_PROPERTY(bool tpTextEnabled READ TpTextEnabled NOTIFY TpTextEnabledChanged FINAL)
public:
    // These strings are both what the user sees and what the code compares, so a changed wording
    // must be changed here and nowhere else. KeepMixed has to begin with the text of Keep, because
    // IsKeep tests that prefix.
    static inline const QString Keep = QStringLiteral("No change");
    static inline const QString KeepMixed = QStringLiteral("No change (mixed)");
    static inline const QString PriceMode = QStringLiteral("Price");
    static inline const QString PipsMode = QStringLiteral("Pips");
    static inline const QString AmountMode = QStringLiteral("Amount");
    static inline const QString RemoveMode = QStringLiteral("Remove");

    // When Ok is true, at least one leg is set, and an unset leg means leave it unchanged. When Ok
    // is false, both legs are empty and the reason is in the error property.
    struct Prepared {
        bool Ok = false;
        std::optional<api::BulkLevel> Sl;
        std::optional<api::BulkLevel> Tp;
    };

    ModifyAllViewModel(const QString& symbol, const QList<api::PositionInfo>& positions, QObject* parent = nullptr);

    Prepared Prepare();
    std::optional<QString> RemoveQuestion() const;
    void ShowResults(bool ok, const QString& summary, const QList<api::BulkModifyRow>& rows);
    void RefreshExample();

    static QString KeepLabel(const QList<std::optional<double>>& levels);
    // Matches the plain and the mixed label alike. For the same reason, no other mode may have a
    // label beginning with "No change".
    static bool IsKeep(const QString& mode) { return mode.startsWith(Keep); }
    static QString KeyOf(const QString& mode);
    static QString AsPoints(const QString& mode, const QString& text, int digits);
    QString AmountPart(const QString& label, const QString& mode, const QString& text) const;

    QString Symbol() const { return _symbol; }
    const QList<api::PositionInfo>& Positions() const { return _positions; }
    QString Title() const { return QStringLiteral("Modify all \u00B7 ") + _symbol; }
    QString CountText() const;
    QStringList SlModes() const { return _slModes; }
    QStringList TpModes() const { return _tpModes; }
    ValueList<ModifyAllResultRow>& Results() { return _results; }
    // Filled by RefreshExample only, so it is empty until the first edit or an explicit call.
    ValueList<QString>& Preview() { return _preview; }
    ValueListModel* ResultsModel() { return &_results; }
    ValueListModel* PreviewModel() { return &_preview; }
    QString Currency() const { return _currency; }
    // A plain store without a signal; preview lines and result rows use the new currency when they
    // are next built.
    void SetCurrency(const QString& currency) { _currency = currency; }

    QString SlMode() const { return _slMode; }
    void SetSlMode(const QString& value);
    QString SlText() const { return _slText; }
    void SetSlText(const QString& value);
    QString TpMode() const { return _tpMode; }
    void SetTpMode(const QString& value);
    QString TpText() const { return _tpText; }
    void SetTpText(const QString& value);
    QString Error() const { return _error; }
    bool Busy() const { return _busy; }
    void SetBusy(bool value);
    void SetError(const QString& value);
    bool Applied() const { return _applied; }
    QString Summary() const { return _summary; }
    bool SummaryOk() const { return _summaryOk; }
    QString PreviewSummary() const { return _previewSummary; }
    // The exact opposite of Applied, which is why ShowResults emits both signals when the flag
    // flips.
    bool ShowForm() const { return !_applied; }
    // Computed from the mode on each read, so the mode setter has to emit the matching enabled
    // signal.
    bool SlTextEnabled() const { return TextEnabled(_slMode); }
    bool TpTextEnabled() const { return TextEnabled(_tpMode); }

signals:
    void SlModeChanged();
    void SlTextChanged();
    void TpModeChanged();
    void TpTextChanged();
    void ErrorChanged();
    void BusyChanged();
    void AppliedChanged();
    void SummaryChanged();
    void SummaryOkChanged();
    void PreviewSummaryChanged();
    void ShowFormChanged();
    void SlTextEnabledChanged();
    void TpTextEnabledChanged();

private:
    // Lists the modes that take a value. Keep and remove are left out, so their text box is
    // disabled, though the text typed earlier is kept for a return to another mode.
    static bool TextEnabled(const QString& mode) { return mode == PriceMode || mode == PipsMode || mode == AmountMode; }
    QString SummaryLine() const;
    // Not const, because it reports invalid input by setting the error.
    std::optional<api::BulkLevel> LevelOf(const QString& name, bool isSl, const QString& mode, const QString& text);
    // Emits only when the value differs. SetError relies on this: clearing an already empty error
    // on every keystroke causes no signal.
    template <typename T>
    void Set(T& field, const T& value, void (ModifyAllViewModel::*own)()) {
        if (field == value)
            return;
        field = value;
        emit(this->*own)();
    }

    QString _symbol;
    // A snapshot: positions opened, closed or changed later are not reflected here, and
    // ShowResults looks up ids in this same list.
    QList<api::PositionInfo> _positions;
    QStringList _slModes, _tpModes;
    ValueList<ModifyAllResultRow> _results;
    ValueList<QString> _preview;
    QString _currency = QStringLiteral("USD");
    QString _slMode, _slText, _tpMode, _tpText;
    QString _error;
    // Set from outside through SetBusy; the methods of this class do not consult it.
    bool _busy = false;
    // Goes from false to true in ShowResults and is not reset, so a new round of changes needs a
    // new object.
    bool _applied = false;
    QString _summary;
    bool _summaryOk = true;
    QString _previewSummary;
};

}  // namespace ondel::app
