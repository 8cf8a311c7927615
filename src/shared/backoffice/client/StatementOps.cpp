/*
 * Loads one account's funds history; RecordAtAsync receives the id between the base path and the
 * suffix and reads the answer with FundsHistory::FromJson.
 */
#include "shared/backoffice/client/BackOfficeClient.h"

#include <QCoroCore>

namespace ondel::backoffice {

BackOfficeClient::Task<FundsHistory> BackOfficeClient::FetchFundsHistoryAsync(QString accountId, std::stop_token cancel) {
    co_return co_await RecordAtAsync<FundsHistory>(QStringLiteral("/api/manage/accounts"), accountId, QStringLiteral("/funds-history"),
                                                   &FundsHistory::FromJson, cancel);
}

}  // namespace ondel::backoffice
