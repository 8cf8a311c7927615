#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/ManageAccount.h"
#include "shared/backoffice/records/PaymentMethod.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace ondel::backoffice {

// Which accounts of one client may move money to each other, and what a transfer may not do.
class TransferRules {
public:
    // Portal ids on both sides decide; otherwise the e-mails, trimmed, ignoring case.
    static bool SameClient(const ManageAccount& a, const ManageAccount& b);
    // The same client's other accounts, the broker's own left out, by account number as text.
    static QList<ManageAccount> OwnAccounts(const ManageAccount& from, const QList<ManageAccount>& accounts);
    static QString Label(const ManageAccount& account);
    // Why the pair cannot transfer (mode before currency); empty when it can or there is no target yet.
    static QString Refusal(const ManageAccount& from, const std::optional<ManageAccount>& to);
    // An amount equal to the balance or to the movable limit passes; one with more decimals than the currency has
    // is refused.
    static std::optional<QString> Validate(const std::optional<QString>& amount, double available, std::optional<double> limit,
                                           const QString& currency);
    static QString Preview(const ManageAccount& from, const ManageAccount& to, const QString& amount);
    // The typed amount as the plain decimal text the server reads ("1e3" → "1000.00", three decimals for a
    // currency that has them), never rounded; empty when it is no number above 0 or has more decimals than the
    // currency (empty: two) has.
    static QString AmountText(const QString& amount, const QString& currency);
};

// The new-transfer dialog: who may send, to whom, and the first thing in the way.
class TransferDialog {
public:
    static inline const QString Title = QStringLiteral("NEW TRANSFER");
    static inline const QString NewButton = QStringLiteral("NEW TRANSFER\u2026");
    static inline const QString Button = QStringLiteral("TRANSFER");
    static inline const QString FromLabel = QStringLiteral("From account");
    static inline const QString ToLabel = QStringLiteral("To account");
    static inline const QString FromHint = QStringLiteral("Search by account number or name.");
    static inline const QString ToHint = QStringLiteral("The same client's other accounts.");
    static inline const QString PickFromFirst = QStringLiteral("Pick the account the money leaves first.");
    static inline const QString PickTo = QStringLiteral("Pick the account it goes to.");
    static inline const QString NoteRequired = QStringLiteral("Add a note: it goes in the audit trail.");
    static inline const QString Detail = QStringLiteral("Between accounts of the same client only.");
    static inline const QString NoClientHasTwo = QStringLiteral("No client has a second account to move money between.");

    using Choices = QList<std::pair<QString, QString>>;

    static QList<ManageAccount> FromCandidates(const QList<ManageAccount>& accounts);
    static Choices FromChoices(const QList<ManageAccount>& candidates);
    static Choices ToChoices(const std::optional<ManageAccount>& from, const QList<ManageAccount>& accounts);
    static QString BlockReason(const std::optional<ManageAccount>& from, const QList<ManageAccount>& accounts);
    static std::optional<QString> Validate(const std::optional<ManageAccount>& from, const std::optional<ManageAccount>& to,
                                           const QString& amount, const QString& note, const QList<ManageAccount>& accounts,
                                           std::optional<double> limit);
    static QString Preview(const std::optional<ManageAccount>& from, const std::optional<ManageAccount>& to, const QString& amount);
};

class TrxImpact {
public:
    static QList<ImpactRow> Transfer(const ManageAccount& from, const ManageAccount& to, double amount, const QString& note,
                                     bool needsSecondApproval);
};

class TrxText {
public:
    static inline const QString FormTitle = QStringLiteral("INTERNAL TRANSFER");
    static inline const QString HistoryTitle = QStringLiteral("TRANSFER HISTORY (LAST 200)");
    static inline const QString From = QStringLiteral("FROM ACCOUNT");
    static inline const QString To = QStringLiteral("TO ACCOUNT");
    static inline const QString Amount = QStringLiteral("AMOUNT");
    static inline const QString Note = QStringLiteral("NOTE");
    static inline const QString Ready = QStringLiteral("Ready: press Transfer to confirm");
    static inline const QString When = QStringLiteral("WHEN (UTC)");
    static inline const QString Account = QStringLiteral("ACCOUNT");
    static inline const QString Direction = QStringLiteral("DIRECTION");

    static QString Entries(int count) { return QString::number(count) + QStringLiteral(" ENTRIES"); }
    // "OUT" only for "TRANSFER_OUT"; anything else came in.
    static QString DirectionText(const QString& type) { return type == u"TRANSFER_OUT" ? QStringLiteral("OUT") : QStringLiteral("IN"); }
};

class TrxMenu {
public:
    static EntityMenuDef Build(const TransferRow& row, const std::function<bool(const QString&)>& allows);
    static PickerModel CopyItems(const TransferRow& row);
    static QString CopyValue(const TransferRow& row, const std::optional<QString>& id);
};

// The transfer history as CSV: every server or typed cell guarded, the amount bare.
class TrxCsv {
public:
    static const QStringList& Header();
    static QString Build(const QList<TransferRow>& rows, const std::function<QString(const TransferRow&)>& ccyOf);
    static QString G(const QString& text);
};

}  // namespace ondel::backoffice
