#pragma once

#include <QObject>

namespace ondel::backoffice {

// The back-office client's notice that a group was created, changed or deleted, so that cached group tables
// elsewhere can reload. Raised once per accepted write, before the caller resumes.
class GroupWrites : public QObject {
    Q_OBJECT
public:
    // Raises GroupsWritten; a receiver that throws is cut off here, so the accepted write still completes.
    void Announce();

signals:
    void GroupsWritten();
};

}  // namespace ondel::backoffice
