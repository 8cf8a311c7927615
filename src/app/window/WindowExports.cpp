/*
 * Writes account statements to a file and prepares trades for the share card. An export asks for a
 * path, builds the statement, turns it into bytes of the kind the path calls for and writes them,
 * with the outcome returned to the caller. Sharing turns an open, merged or closed trade into card
 * data, fetches the spark line, brand and referral, and opens the card through WindowCards. Both
 * are coroutines that may outlive this object, so after a wait they test a weak pointer before
 * using its members again.
 */
#include "app/window/WindowExports.h"

#include "app/app/Brand.h"
#include "app/services/Books.h"
#include "app/services/MarketDataService.h"
#include "app/services/OrderChanges.h"
#include "app/services/TickPipeline.h"
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/HistoryRowViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/ShareCardViewModel.h"
#include "app/window/WindowCards.h"
#include "shared/api/ApiClient.h"
#include "shared/core/TimeText.h"
#include "shared/trading/share/ShareBrandSource.h"
#include "shared/trading/share/ShareCard.h"
#include "shared/trading/share/ShareSparkLoader.h"
#include "shared/trading/statement/StatementFile.h"

#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <stop_token>

namespace ondel::app {

WindowExports::WindowExports(MarketDataService& service, MainViewModel& vm, WindowCards& cards,
                             std::unique_ptr<SaveDialog> dialog, Report report, QObject* parent)
    : QObject(parent), _service(service), _vm(vm), _cards(cards), _dialog(std::move(dialog)), _report(std::move(report)) {}

SaveRequest WindowExports::StatementRequest() const {
    SaveRequest r;
    r.Title = trading::StatementFile::DialogTitle;
    // The const_cast is needed because Dock() is not const; only the history range is read through
    // it.
    r.SuggestedName = trading::StatementFile::SuggestedName(_vm.AccountNumber(), const_cast<MainViewModel&>(_vm).Dock()->HistoryRange(),
                                                            QDateTime::currentDateTimeUtc());
    // Used when the user types a name without an extension. The format itself is later taken from
    // the final path, not from the type picked in the dialog.
    r.DefaultExtension = QStringLiteral("html");
    r.Types = {{QStringLiteral("HTML statement (print / share)"), QStringLiteral("*.html")},
               {QStringLiteral("Excel workbook"), QStringLiteral("*.xlsx")},
               {QStringLiteral("CSV"), QStringLiteral("*.csv")}};
    return r;
}

// A result of true with empty text means there is nothing to tell, as when the user cancels or the
// window has gone. Failures carry their text.
QCoro::Task<DockActionResult> WindowExports::ExportStatementAsync() {
    if (!_dialog)
        co_return DockActionResult{false, QStringLiteral("Statement export is not available here")};
    QPointer<WindowExports> self(this);
    // Asks for the path before building anything, so a cancelled dialog costs no work.
    const SaveAnswer answer = co_await _dialog->AskAsync(StatementRequest());
    if (!self)
        co_return DockActionResult{true, {}};
    // Tested before the path: a failed dialog may bring no path either and would otherwise pass
    // for a cancel.
    if (!answer.Error.isEmpty())
        co_return DockActionResult{false, answer.Error};
    const std::optional<QString>& path = answer.Path;
    if (!path || path->isEmpty())
        co_return DockActionResult{true, {}};
    const auto statement = co_await _service.Book().BuildStatementAsync();
    if (!self)
        co_return DockActionResult{true, {}};
    if (!statement)
        co_return DockActionResult{false, QStringLiteral("FAILED · account data not loaded yet, try again")};
    const auto kind = trading::StatementFile::KindOf(*path);
    Books& books = _service.Book();
    QByteArray bytes;
    try {
        // The history CSV is passed as a callback, so it is built only if the chosen kind asks for
        // it.
        bytes = trading::StatementFile::Content(kind, *statement, [&books] { return books.HistoryCsv(); });
    } catch (const std::exception& e) {
        // A workbook that cannot be written (libzip missing or failing) is told, not written empty.
        co_return DockActionResult{false, QStringLiteral("FAILED · ") + QString::fromUtf8(e.what()) + QStringLiteral(" · ") +
                                              QDir::toNativeSeparators(*path)};
    }
    // Written beside the target and renamed over it: a failure leaves no half-written statement.
    const auto outcome = trading::StatementFile::Write(*path, bytes);
    co_return DockActionResult{outcome.Ok, outcome.Text};
}

namespace {

// The account values a share card needs, copied once per opening so that later refreshes use the
// same ones. The defaults apply when no account is loaded.
struct ShareContext {
    QString Currency = QStringLiteral("USD");
    int Leverage = 100;
    QString Brand;
    QString Account;
};

// Values an open position at the price it would close at. The result is empty when no trade can be
// made of it, which the caller reports as a missing conversion rate.
std::optional<trading::ShareCard::Trade> FromPosition(MarketDataService& service, const api::PositionInfo& p,
                                                      const ShareContext& c) {
    const auto sides = service.Ticks().LatestCloseTick(p.Symbol);
    // A buy closes by selling and a sell by buying. With Sell 1.1000 and Buy 1.1002, a buy is
    // valued at 1.1000 and a sell at 1.1002.
    const double price = p.IsBuy ? sides.Sell : sides.Buy;
    return trading::ShareCard::FromPosition(p, price, c.Currency, c.Leverage, c.Brand, c.Account, service.Ticks().RateFor(p.Symbol),
                                            QDateTime::currentDateTimeUtc());
}

}  // namespace

// Takes the trade from the first source that yields one: the merged record, then the open
// position, then the history row. An id that is no longer open therefore falls through to the
// history id, if one was given.
QCoro::Task<> WindowExports::OpenShareAsync(QString positionId, QString historyId, std::optional<api::PositionInfo> merged) {
    ShareContext c;
    if (const auto& account = _service.State().Account) {
        c.Currency = account->Currency;
        c.Leverage = account->Leverage;
    }
    c.Brand = _service.State().BrokerDisplayName.isEmpty() ? _vm.BrandName() : _service.State().BrokerDisplayName;
    c.Account = _vm.AccountNumber();

    std::optional<trading::ShareCard::Trade> data;
    QString openIso;
    bool closed = false;
    bool live = false;
    std::optional<api::PositionInfo> position = merged;
    if (!position && !positionId.isEmpty()) {
        if (const api::PositionInfo* found = _service.Changes().FindPosition(positionId)) {
            position = *found;
            // Only a position found by its id can be followed later; a merged record is shown as
            // it was handed in.
            live = true;
        }
    }
    if (position) {
        data = FromPosition(_service, *position, c);
        if (!data) {
            _report(false, QStringLiteral("FAILED · no ") + position->Symbol + QStringLiteral(" to ") + c.Currency +
                               QStringLiteral(" conversion rate yet, P/L unavailable"));
            co_return;
        }
        openIso = position->OpenedAt;
    } else if (!historyId.isEmpty()) {
        auto& history = _vm.Dock()->History();
        // Searches only the rows the dock holds at present, so a trade outside them ends in
        // "nothing to share".
        for (int i = 0; i < history.Count(); ++i) {
            const api::HistoryRow& row = history.Raw(i)->Info();
            if (row.Id != historyId)
                continue;
            const auto symbol = _service.State().Symbols.constFind(row.Symbol);
            // An unknown symbol gives a contract size of 0.
            const double contract = symbol != _service.State().Symbols.constEnd() ? symbol->ContractSize : 0;
            data = trading::ShareCard::FromHistory(row, contract, c.Currency, c.Leverage, c.Brand, c.Account,
                                                   _service.Ticks().RateFor(row.Symbol), QDateTime::currentDateTimeUtc());
            openIso = row.OpenedAt;
            closed = true;
            break;
        }
    }
    if (!data) {
        _report(false, QStringLiteral("FAILED · nothing to share"));
        co_return;
    }
    data->Mode = trading::ShareCard::ModeLabel(_vm.AccountMode());
    data->Vurize = Brand::Current().Name;

    // Without an API client nothing opens and nothing is reported.
    api::ApiClient* api = _service.State().Api.get();
    if (!api)
        co_return;
    QPointer<WindowExports> self(this);
    // The three start together; the referral gets at most ReferralWaitMs more once the other two are in.
    auto referralStop = std::make_shared<std::stop_source>();
    auto referralTask = api->GetJsonAsync(QStringLiteral("/api/trade/referral"), referralStop->get_token());
    auto sparkTask = trading::ShareSparkLoader::LoadAsync(*api, data->Symbol, openIso, data->At.toMSecsSinceEpoch(), data->Entry,
                                                         data->Exit, data->IsBuy, closed);
    auto brandTask = trading::ShareBrandSource::ResolveAsync(c.Brand, *api);
    // Both requests are already running, so awaiting them in turn takes about as long as the
    // slower one.
    const std::optional<QList<double>> spark = co_await std::move(sparkTask);
    const client::ShareBrandPlan brand = co_await std::move(brandTask);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [referralStop] { referralStop->request_stop(); });
    // The limit starts only here. A referral that arrived during the earlier waits is taken at
    // once, and a slow one is asked to stop.
    limit.start(ReferralWaitMs);
    std::optional<trading::ShareCard::Referral> referral;
    try {
        const auto answer = co_await std::move(referralTask);
        if (answer.Ok())
            referral = trading::ShareCard::ParseReferral(answer.Value());
    } catch (...) {
        // The referral is optional: an error or a stopped request leaves it empty and the card
        // still opens.
        referral.reset();
    }
    // This frame lives until the card closes, so a running timer would still fire long after the
    // answer is in.
    limit.stop();
    if (!self)
        co_return;
    data->Spark = spark;

    ShareCardViewModel::LiveTrade refresh;
    // For merged and closed trades the function stays empty, so the card has nothing to refresh
    // from.
    if (live) {
        MarketDataService* service = &_service;
        refresh = [service, positionId, c]() -> std::optional<trading::ShareCard::Trade> {
            // Finds the position anew on every call, and returns nothing once it has closed.
            const api::PositionInfo* p = service->Changes().FindPosition(positionId);
            if (!p)
                return std::nullopt;
            return FromPosition(*service, *p, c);
        };
    }
    const trading::ShareCard::Trade trade = *data;
    // Captures copies, since the factory may have to wait until an older share card has gone. The
    // new model passes to the card.
    auto task = _cards.OpenShareCardAsync([trade, brand, refresh, referral] {
        return new ShareCardViewModel(trade, std::nullopt, brand, refresh, referral);
    });
    co_await std::move(task);
}

}  // namespace ondel::app
