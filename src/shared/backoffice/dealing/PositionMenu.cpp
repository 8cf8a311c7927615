/*
 * Builds the context menu for one client position and the list behind its close-by submenu. Build
 * takes the position, the full list it sits in, the read-only flag and a menu-access check, and
 * returns plain data in which a blocked entry stays visible, disabled and with its reason.
 * StaffCloseBy::Candidates feeds both Build and CloseByItems, so Close by is enabled for a writer
 * only when the submenu has something to offer.
 */
#include "shared/backoffice/dealing/PositionMenu.h"

#include "shared/backoffice/dealing/ExposureScreen.h"
#include "shared/backoffice/dealing/StaffCloseBy.h"
#include "shared/core/Decimal.h"

namespace ondel::backoffice {

QString PositionMenu::Header(const ManagePosition& p) { return TradeMenus::Head(p.TicketText(), p.SymbolName, p.Side, p.Volume, p.AccountNumber); }

EntityMenuDef PositionMenu::Build(const ManagePosition& p, const QList<ManagePosition>& all, bool readOnly, const Allows& allows) {
    const auto write = [readOnly](const char* id, const char* label, MenuSection section) {
        EntityMenuItem item;
        item.Id = QString::fromLatin1(id);
        // The labels carry an ellipsis outside Latin-1, so they are read as UTF-8, unlike the ids.
        item.Label = QString::fromUtf8(label);
        item.Section = section;
        item.Enabled = !readOnly;
        item.Reason = readOnly ? ReadOnlyReason : QString();
        return item;
    };
    EntityMenuItem modify = write("modify", "Modify SL/TP\u2026", MenuSection::Top);
    modify.KeyHint = QStringLiteral("Enter");
    modify.Primary = true;
    EntityMenuItem client;
    client.Id = QStringLiteral("client");
    client.Label = QStringLiteral("Open client");
    // An empty allows function counts as a refusal. The read-only flag plays no part here, as
    // opening a client writes nothing.
    client.Enabled = allows && allows(QStringLiteral("CLI"));
    client.Reason = client.Enabled ? QString() : QStringLiteral("not in your menu");
    EntityMenuItem closeBy = write("closeBy", "Close by", MenuSection::Trading);
    closeBy.HasSubmenu = true;
    // Tested only for writers, so a read-only role keeps its own reason.
    if (!readOnly && StaffCloseBy::Candidates(all, p).isEmpty()) {
        closeBy.Enabled = false;
        closeBy.Reason = QStringLiteral("no opposite ") + p.SymbolName + QStringLiteral(" position");
    }
    EntityMenuItem close = write("close", "Close position\u2026", MenuSection::Trading);
    close.Danger = true;
    return {Header(p),
            {modify, client, write("part", "Close part\u2026", MenuSection::Trading), closeBy,
             write("reverse", "Reverse position\u2026", MenuSection::Trading), close}};
}

PickerModel PositionMenu::CloseByItems(const ManagePosition& p, const QList<ManagePosition>& all) {
    PickerModel model;
    for (const ManagePosition& c : StaffCloseBy::Candidates(all, p)) {
        const QString ticket = c.TicketText();
        model.Items.append({c.Id,
                            (ticket.isEmpty() ? QString() : ticket + u' ') + c.Side + u' ' + core::Decimal::Format(c.Volume, u"0.00") +
                                QStringLiteral(" @ ") + core::Decimal::Format(c.OpenPrice, c.Digits),
                            QString(), true, QString(), QString()});
    }
    return model;
}

}  // namespace ondel::backoffice
