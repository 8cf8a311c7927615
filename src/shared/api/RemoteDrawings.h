#pragma once

#include "shared/charting/drawings/ChartDrawing.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <stop_token>

namespace ondel::api {

// The outcome of one call on the server copy of a symbol's drawings, read drawing by drawing (unreadable ones
// left out).
struct RemoteDrawings {
    int Status = 0;                                   // 200 on success, else the call's status (0: no answer)
    qint64 UpdatedAt = 0;                             // Unix ms of the server's copy, 0 when unknown
    std::optional<charting::DrawingList> Drawings;

    bool operator==(const RemoteDrawings&) const = default;
};

// The chart's access to the server copy of drawings.
class IDrawingsRemote {
public:
    virtual ~IDrawingsRemote() = default;
    virtual QCoro::Task<RemoteDrawings> GetAsync(QString symbol, std::stop_token cancel) = 0;
    virtual QCoro::Task<RemoteDrawings> PutAsync(QString symbol, qint64 updatedAt, charting::DrawingList drawings,
                                                 std::stop_token cancel) = 0;
};

}  // namespace ondel::api
