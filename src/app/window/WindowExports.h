#pragma once

#include "app/viewmodels/DockActions.h"
#include "app/window/SaveDialog.h"
#include "shared/api/records/PositionInfo.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace ondel::app {

class MainViewModel;
class MarketDataService;
class WindowCards;

// The window's flows that take the trader's data out of the terminal: the statement file and the share card.
class WindowExports : public QObject {
    Q_OBJECT
public:
    static constexpr int ReferralWaitMs = 3000;
    using Report = std::function<void(bool ok, const QString& text)>;

    WindowExports(MarketDataService& service, MainViewModel& vm, WindowCards& cards, std::unique_ptr<SaveDialog> dialog,
                  Report report, QObject* parent = nullptr);

    // Tests script the save question.
    void SetSaveDialog(std::unique_ptr<SaveDialog> dialog) { _dialog = std::move(dialog); }
    SaveDialog* Dialog() const { return _dialog.get(); }
    SaveRequest StatementRequest() const;

    // The result line of the export; empty when the user cancelled.
    QCoro::Task<DockActionResult> ExportStatementAsync();
    // One of: an open position's id, a history row's id, a merged position. Completes when the card closes.
    QCoro::Task<> OpenShareAsync(QString positionId, QString historyId, std::optional<api::PositionInfo> merged);

private:
    MarketDataService& _service;
    MainViewModel& _vm;
    WindowCards& _cards;
    std::unique_ptr<SaveDialog> _dialog;
    Report _report;
};

}  // namespace ondel::app
