#pragma once

#include "shared/backoffice/client/BackOfficeClient.h"
#include "shared/backoffice/framework/ReferenceData.h"
#include "shared/backoffice/records/ManageGroup.h"

namespace ondel::backoffice {

// The trading groups, fetched with the back-office client's group list.
class GroupSource : public ReferenceSource<ManageGroup> {
public:
    explicit GroupSource(BackOfficeClient& client)
        : ReferenceSource<ManageGroup>([&client](std::stop_token cancel) { return client.FetchGroupsAsync(cancel); }) {}
};

}  // namespace ondel::backoffice
