/*
 * Loads the manage groups with the API client's list call, giving it ManageGroup::FromJson as the
 * reader.
 */
#include "shared/backoffice/client/BackOfficeClient.h"

namespace ondel::backoffice {

BackOfficeClient::Task<QList<ManageGroup>> BackOfficeClient::FetchGroupsAsync(std::stop_token cancel) {
    co_return co_await _api.ListAsync<ManageGroup>(QStringLiteral("/api/manage/groups"), &ManageGroup::FromJson, cancel);
}

}  // namespace ondel::backoffice
