/*
 * Carries edited trading hours through a save and back, with HoursModel preparing the rows and
 * BackOfficeClient sending them. Prepare has to succeed before the payload rows are taken, and the
 * same payload rows are needed again when a refusal is matched to the row that caused it.
 */
#include "BackOfficeSupport.h"

#include "shared/backoffice/symbols/TradingHours.h"

namespace ondel::test {
namespace {

using backoffice::HoursModel;
using backoffice::SymbolSession;

class TradingHoursFlowTest : public StaffSuite {};

QList<SymbolSession> HoursSessions(const QList<backoffice::HoursRowPtr>& rows) {
    QList<SymbolSession> out;
    for (const auto& r : rows)
        out.append(r->ToSession());
    return out;
}

TEST_F(TradingHoursFlowTest, QuoteRowsStayQuoteRowsAndAServerRowErrorLandsOnItsRow) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    backoffice::BackOfficeClient& o = *c.Office;
    const QString id = QStringLiteral("bs-usdjpy");
    HoursModel m;
    // This span crosses midnight, so it is stored as two: day 1 from 22:00 to 24:00 and day 2 from
    // 00:00 to 02:00. The quote span overlaps it but is of another kind, and it stays whole.
    m.Add(HoursModel::TradeKind, 1, QStringLiteral("22:00"), QStringLiteral("02:00"));
    m.Add(HoursModel::QuoteKind, 1, QStringLiteral("21:00"), QStringLiteral("23:00"));
    ASSERT_TRUE(m.Prepare());
    ASSERT_TRUE(Await(o.SaveSymbolWeekAsync(id, HoursSessions(m.PayloadRows()))).Ok());
    const auto back = Await(o.FetchSymbolWeekAsync(id));
    ASSERT_TRUE(back.Ok());
    EXPECT_EQ(back.Value(), (QList<SymbolSession>{{"QUOTE", 1, "21:00", "23:00"}, {"TRADE", 1, "22:00", "24:00"}, {"TRADE", 2, "00:00", "02:00"}}));

    // A kind the server does not take: its refusal names the row, which the editor marks.
    HoursModel reopened(back.Value());
    const auto odd = reopened.Add(QStringLiteral("SETTLE"), 3, QStringLiteral("10:00"), QStringLiteral("11:00"));
    ASSERT_TRUE(reopened.Prepare());
    const auto sent = reopened.PayloadRows();
    const auto refused = Await(o.SaveSymbolWeekAsync(id, HoursSessions(sent)));
    ASSERT_EQ(refused.Status(), 400);
    // Takes the list that was sent, because the server's row errors refer to that payload. The
    // payload shares its row objects with the model, which is why the error also appears on the
    // row held in odd.
    const QStringList texts = HoursModel::MarkServerErrors(sent, HoursModel::ServerRowErrors(refused.ErrorBody()));
    EXPECT_EQ(texts, QStringList{QStringLiteral("Wed 10:00-11:00: kind: TRADE or QUOTE")});
    EXPECT_EQ(odd->Error, QStringLiteral("kind: TRADE or QUOTE"));
    EXPECT_EQ(Await(o.FetchSymbolWeekAsync(id)).Value(), back.Value()) << "nothing of a refused save is kept";
}

}  // namespace
}  // namespace ondel::test
