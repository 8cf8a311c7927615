#include "shared/backoffice/partners/IbCsv.h"

#include "shared/backoffice/onboarding/ClientsText.h"
#include "shared/backoffice/statements/ReportRange.h"

namespace ondel::backoffice {

QStringList IbCsv::Header() {
    return {QStringLiteral("Partner account"), QStringLiteral("Name"),           QStringLiteral("Partner pay plan"),
            QStringLiteral("Referred clients"), QStringLiteral("Currency"),      QStringLiteral("Partner pay owed"),
            QStringLiteral("Last paid (UTC)")};
}

QString IbCsv::Build(const QList<IbPartner>& partners, const CurrencyOf& currencyOf) {
    QList<QStringList> rows;
    rows.reserve(partners.size());
    // Every cell of server text is guarded (a plan of an unknown type is the type as sent); the numbers go out bare.
    for (const IbPartner& p : partners)
        rows.append({ClientsText::G(p.Number), ClientsText::G(p.Name), ClientsText::G(p.Plans().join(QStringLiteral(" · "))),
                     QString::number(p.Relationships.size()), ClientsText::G(currencyOf ? currencyOf(p) : QString()), p.Owed().Format(u"0.00"),
                     ClientsText::G(p.LastPaid())});
    return ReportRange::Csv(Header(), rows);
}

}  // namespace ondel::backoffice
