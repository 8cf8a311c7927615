/*
 * Declares the stateless helpers behind the live-account applications screen, split by what they
 * produce: wording, menus, figures and CSV. Each function takes the application or count it needs
 * and returns a finished value, so the screen only has to display the result. LarMenu and
 * LarFigures return the framework's menu and figure types.
 */
#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/KycRequest.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace ondel::backoffice {

// Wording of the live-account applications screen.
class LarText {
public:
    static inline const QString Title = QStringLiteral("LIVE ACCOUNT APPLICATIONS");
    static inline const QString Client = QStringLiteral("CLIENT");
    static inline const QString Email = QStringLiteral("E-MAIL");
    static inline const QString Country = QStringLiteral("COUNTRY");
    static inline const QString Phone = QStringLiteral("PHONE");
    static inline const QString Status = QStringLiteral("STATUS");
    static inline const QString Live = QStringLiteral("LIVE ACCOUNT");
    static inline const QString Reason = QStringLiteral("REJECTION REASON");
    static inline const QString Requested = QStringLiteral("REQUESTED (UTC)");
    static inline const QString ApproveTitle = QStringLiteral("APPROVE LIVE ACCOUNT APPLICATION");
    // Also the title of a bulk reject that covers exactly one application.
    static inline const QString RejectTitle = QStringLiteral("REJECT LIVE ACCOUNT APPLICATION");
    static inline const QString ReasonField = QStringLiteral("REASON (SENT TO THE CLIENT)");

    // Pairs of status key and label, in display order.
    static QList<std::pair<QString, QString>> Chips();
    // Expects the number of waiting applications, not the length of the list.
    static QString Stat(int waiting);
    static QString RejectManyTitle(int count);
};

// Row menu, copy picker and bulk-reject plan of an application.
class LarMenu {
public:
    using Allows = std::function<bool(const QString&)>;

    // allows is passed on to decide whether the created account may be opened; the decision items
    // depend on readOnly and the status.
    static EntityMenuDef Build(const LiveAccountRequest& application, bool readOnly, const Allows& allows);
    static PickerModel CopyItems(const LiveAccountRequest& application);
    // id is an entry id from CopyItems; with no id the client's name is returned.
    static QString CopyValue(const LiveAccountRequest& application, const std::optional<QString>& id);
    // Returns the applications still pending, and the number left out.
    static std::pair<QList<LiveAccountRequest>, int> RejectPlan(const QList<LiveAccountRequest>& applications);
};

// Label and value rows for one application: its details, and the preview of a rejection.
class LarFigures {
public:
    // requested is the request time already formatted for display.
    static QList<Figure> For(const LiveAccountRequest& application, const QString& requested);
    static QList<ImpactRow> Reject(const LiveAccountRequest& application);
};

// The applications as CSV; every cell is server text and is guarded.
class LarCsv {
public:
    static QString Build(const QList<LiveAccountRequest>& applications);
};

}  // namespace ondel::backoffice
