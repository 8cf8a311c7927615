/*
 * Runs BackOfficeClient against the test broker and checks both the refusal and what is stored
 * afterwards. Most tests follow one path: log in as a staff member, set up accounts or groups,
 * make the call, then fetch the state again instead of relying on the answer alone. Refusals are
 * read with the library's own readers, such as ServerRefusal and GroupMovePreview, so server and
 * library are held to the same wording and field names. Several tests change settings or roles
 * that others may use and put them back at the end; a new test that does so should keep to this.
 */
#include "BackOfficeSupport.h"

#include "shared/backoffice/accounts/GroupMovePreview.h"
#include "shared/backoffice/accounts/LeverageApply.h"
#include "shared/backoffice/framework/ServerRefusal.h"
#include "shared/backoffice/symbols/ImportPreview.h"
#include "shared/backoffice/symbols/SymbolCsv.h"
#include "support/RawWrites.h"

// The broker's own rules, as the back office meets them: what the server refuses, the library is tested against.
namespace ondel::test {
namespace {

using api::JsonBody;
using backoffice::BackOfficeClient;
using backoffice::ManageAccount;

class BrokerRulesTest : public StaffSuite {
protected:
    // Fetches the whole list on each call, so the result is the stored state at that moment and
    // not a copy from before a change. An unknown number records a failure and returns a default
    // account, so the test goes on and later checks on that account fail as well.
    static ManageAccount AccountOf(BackOfficeClient& o, const QString& number) {
        const auto all = Await(o.FetchManageAccountsAsync());
        for (const ManageAccount& a : all.Value())
            if (a.AccountNumber == number)
                return a;
        ADD_FAILURE() << "no account " << number.toStdString();
        return {};
    }
    // Creates an account with a balance of 10000 through the broker's control route. A failed
    // ASSERT leaves only this helper, not the test that called it, and it needs the void return
    // type.
    static void ClientAccount(const char* number, const char* owner) {
        ASSERT_EQ(broker->Control("/dev/client-account",
                                  QStringLiteral(R"({"number":"%1","owner":"%2","balance":10000})").arg(QLatin1String(number), QLatin1String(owner))),
                  200);
    }
    // Creates a group with margin call at 80 and stop-out at 40 and returns its id. It uses EXPECT
    // because ASSERT cannot be used in a function that returns a value, so after a failure the
    // caller goes on with whatever id the answer yields.
    static QString NewGroup(BackOfficeClient& o, const char* name, int leverage) {
        JsonBody::Object body{{"name", name}, {"leverage", leverage}, {"marginCallLevel", 80}, {"stopOutLevel", 40}};
        const auto created = Await(o.CreateGroupAsync(body));
        EXPECT_TRUE(created.Ok()) << created.ErrorBody().toStdString();
        return created.Value().Get(u"id").String();
    }
};

TEST_F(BrokerRulesTest, AGroupMoveTakesWhatItsPreviewPromisedAndIsRefusedBelowStopOutOrIntoNoGroup) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    BackOfficeClient& o = *c.Office;
    // 7601 has no position and makes the move that succeeds; 7602 gets one and makes the move that
    // is refused. Two accounts keep the halves of the test independent.
    ClientAccount("7601", "cli-move-a");
    ClientAccount("7602", "cli-move-b");
    const QString narrow = NewGroup(o, "Move 1:20", 20);
    const QString tight = NewGroup(o, "Move 1:2", 2);

    const auto preview = Await(o.FetchGroupChangePreviewAsync(QStringLiteral("7601"), narrow));
    ASSERT_TRUE(preview.Ok()) << preview.ErrorBody().toStdString();
    ASSERT_EQ(preview.Value().NewLeverage, 20);
    JsonBody::Object into{{"groupId", narrow}};
    // The body names only the group; the new leverage of 20 has to come from the group itself, as
    // the preview said.
    ASSERT_TRUE(Await(o.PatchAccountAsync(QStringLiteral("7601"), into)).Ok());
    const ManageAccount moved = AccountOf(o, QStringLiteral("7601"));
    EXPECT_EQ(moved.Leverage, 20);
    EXPECT_EQ(moved.GroupId, narrow);
    EXPECT_EQ(moved.GroupName, QStringLiteral("Move 1:20"));

    // A position that a move to 1:2 would put below stop-out: the preview refuses it and so does the move.
    JsonBody::Object open{{"accountId", "7602"}, {"symbolId", "eurusd"}, {"side", "BUY"}, {"volume", "2.00"}};
    // At the usual 100,000 units a lot, 2.00 lots are 200,000 units. At 1:2 half of that is needed
    // as margin, about 100,000 against a balance of 10000, which puts the margin level near 10
    // percent and well under the group's stop-out of 40.
    ASSERT_TRUE(Await(o.OpenPositionForAccountAsync(open)).Ok());
    const auto refusedPreview = Await(o.FetchGroupChangePreviewAsync(QStringLiteral("7602"), tight));
    // The preview counts as successful although the move is impossible; the verdict is in
    // BelowStopOut, so a caller has to look at both.
    ASSERT_TRUE(refusedPreview.Ok());
    EXPECT_TRUE(refusedPreview.Value().BelowStopOut);
    JsonBody::Object below{{"groupId", tight}};
    const auto refused = Await(o.PatchAccountAsync(QStringLiteral("7602"), below));
    EXPECT_EQ(refused.Status(), 409);
    EXPECT_TRUE(refused.ErrorBody().contains(QStringLiteral("LEVERAGE_MOVE_BELOW_STOPOUT")));
    // Reads the refusal of the real move with the reader used for previews. Staff must see the
    // same reason whether they asked first or tried the move directly.
    EXPECT_EQ(backoffice::GroupMovePreview::Refusal(backoffice::GroupMovePreview::FromJson(io::ParseJson(refused.ErrorBody().toUtf8()))),
              refusedPreview.Value().Reason);

    // No such group: refused, and nothing of the change is stored.
    JsonBody::Object nowhere{{"fullName", "Renamed Meanwhile"}, {"groupId", "grp-none"}};
    const auto unknown = Await(o.PatchAccountAsync(QStringLiteral("7602"), nowhere));
    // Either status will do; what matters is that the change is refused and not stored.
    EXPECT_TRUE(unknown.Status() == 404 || unknown.Status() == 422) << unknown.Status();
    const ManageAccount stayed = AccountOf(o, QStringLiteral("7602"));
    // 7602 is still in grp-std at 1:100, which also shows that the earlier move to the tight group
    // left nothing behind.
    EXPECT_EQ(stayed.GroupId, QStringLiteral("grp-std"));
    EXPECT_EQ(stayed.Leverage, 100);
    EXPECT_NE(stayed.FullName, QStringLiteral("Renamed Meanwhile"));
    // Closes the position opened above, so that the test leaves none open on 7602.
    EXPECT_TRUE(Await(o.CloseBulkAsync(QStringLiteral("ALL"), {}, QStringLiteral("7602"))).Ok());
}

// Two staff members preview the same group; the first one's apply is held to what the first one saw.
TEST_F(BrokerRulesTest, EachLeveragePreviewIsItsOwnAndItsApplyLeavesAnAccountChangedSinceIt) {
    auto first = broker->Staff(QStringLiteral("admin2"));
    auto second = broker->Staff(QStringLiteral("admin"));
    BackOfficeClient& a = *first.Office;
    BackOfficeClient& b = *second.Office;
    ClientAccount("7611", "cli-race-a");
    ClientAccount("7612", "cli-race-b");
    const QString group = NewGroup(a, "Race", 100);
    // Joining the group gives both accounts its leverage of 100. Raising the group to 200
    // afterwards does not touch them, which is why the preview below has two rows to offer.
    for (const char* n : {"7611", "7612"}) {
        JsonBody::Object into{{"groupId", group}};
        ASSERT_TRUE(Await(a.PatchAccountAsync(QString::fromLatin1(n), into)).Ok());
    }
    JsonBody::Object wider{{"leverage", 200}};
    ASSERT_TRUE(Await(a.PatchGroupAsync(group, wider)).Ok());

    // Applying without a preview of one's own checks against nothing: refused.
    const auto blind = Await(b.ApplyGroupLeverageAsync(group, 200, false));
    EXPECT_EQ(blind.Status(), 409);
    EXPECT_TRUE(blind.ErrorBody().contains(QStringLiteral("PREVIEW_REQUIRED")));

    const auto seenByFirst = Await(a.FetchLeverageApplyPreviewAsync(group));
    ASSERT_TRUE(seenByFirst.Ok());
    ASSERT_EQ(seenByFirst.Value().Rows.size(), 2);
    JsonBody::Object meanwhile{{"leverage", 50}};
    // The order matters here: this change falls after the first preview and before the first
    // apply. The second preview then follows, and it must not replace what the server holds for
    // the first staff member; otherwise 7611 would look unchanged at 50 and be overwritten.
    ASSERT_TRUE(Await(b.PatchAccountAsync(QStringLiteral("7611"), meanwhile)).Ok());
    ASSERT_TRUE(Await(b.FetchLeverageApplyPreviewAsync(group)).Ok());

    // The server compares each account with the leverage in the caller's preview. 7612 was seen at
    // 100 and still has it, so it goes to 200; 7611 was seen at 100 but now has 50, so it is left
    // alone and reported.
    const auto applied = Await(a.ApplyGroupLeverageAsync(group, seenByFirst.Value().GroupLeverage, false));
    ASSERT_TRUE(applied.Ok()) << applied.ErrorBody().toStdString();
    EXPECT_EQ(applied.Value().Applied, QList<QString>{"7612"});
    EXPECT_EQ(applied.Value().ChangedMeanwhile, QList<QString>{"7611"});
    EXPECT_EQ(AccountOf(a, QStringLiteral("7611")).Leverage, 50);
    EXPECT_EQ(AccountOf(a, QStringLiteral("7612")).Leverage, 200);

    // The second staff member saw 7611 at 1:50: their own apply takes it.
    const auto second_ = Await(b.ApplyGroupLeverageAsync(group, 200, false));
    ASSERT_TRUE(second_.Ok());
    // 7612 already has 200 from the first apply, so it is neither applied again nor reported as
    // changed, although this staff member's preview was taken before that.
    EXPECT_EQ(second_.Value().Applied, QList<QString>{"7611"});
    EXPECT_TRUE(second_.Value().ChangedMeanwhile.isEmpty());
}

// The server holds the ranges the risk forms hold, names the field, and stores nothing of a refused change.
TEST_F(BrokerRulesTest, RiskSettingsOutOfRangeAreRefusedWithTheirFieldAndNothingIsStored) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    BackOfficeClient& o = *c.Office;
    const auto before = Await(o.FetchRiskSettingsAsync());
    ASSERT_TRUE(before.Ok());
    // The cases run in order against one stored state, so a case that is taken affects those after
    // it; the refused ones come first. They also mark the edges: 86400 is taken and 86401 refused,
    // and the reject percentage may equal the accept percentage, 1 and 1, but not lie below it, 3
    // and 1.
    const struct {
        JsonBody::Object Body;
        const char* Field;   // nullptr: taken
    } cases[] = {
        {{{"requoteExpirySeconds", 1}}, "requoteExpirySeconds"},
        {{{"offerExpirySeconds", 86401}}, "offerExpirySeconds"},
        {{{"totalExposureLimit", "-5"}}, "totalExposureLimit"},
        {{{"smartDealerAcceptPct", "3"}, {"smartDealerRejectPct", "1"}}, "smartDealerRejectPct"},
        {{{"smartDealerRejectPct", "0.1"}}, "smartDealerRejectPct"},   // below the accept already stored
        {{{"smartDealerAcceptPct", "-0.5"}}, "smartDealerAcceptPct"},
        {{{"defaultMaxSlippagePoints", "0"}}, "defaultMaxSlippagePoints"},
        {{{"requoteExpirySeconds", 10}, {"offerExpirySeconds", 86400}}, nullptr},
        {{{"smartDealerAcceptPct", "1"}, {"smartDealerRejectPct", "1"}}, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Field ? k.Field : "in range");
        const auto r = Await(o.PatchRiskAsync(k.Body));
        if (!k.Field) {
            EXPECT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
            continue;
        }
        EXPECT_EQ(r.Status(), 400);
        const auto refusal = backoffice::ServerRefusal::From(r);
        // Exactly one field is named, even where two were sent, so a form can mark the one to
        // correct.
        ASSERT_EQ(refusal.FieldErrors.size(), 1) << r.ErrorBody().toStdString();
        EXPECT_EQ(refusal.FieldErrors[0].first, QLatin1String(k.Field));
    }
    const auto after = Await(o.FetchRiskSettingsAsync());
    // 10 and 86400 come from the case that was taken. The exposure limit and the slippage appear
    // only in refused cases, so they must still equal the values from before.
    EXPECT_EQ(after.Value().RequoteExpirySeconds, 10);
    EXPECT_EQ(after.Value().OfferExpirySeconds, 86400);
    EXPECT_EQ(after.Value().TotalExposureLimit, before.Value().TotalExposureLimit);
    EXPECT_EQ(after.Value().DefaultMaxSlippagePoints, before.Value().DefaultMaxSlippagePoints);
    // Puts back the four settings that the accepted cases changed. Both percentages go in one
    // body, so that the pair is stored together; the two expiry times fall back to 10 and 15
    // seconds if none was set before.
    JsonBody::Object back{{"smartDealerAcceptPct", before.Value().SmartDealerAcceptPct},
                          {"smartDealerRejectPct", before.Value().SmartDealerRejectPct},
                          {"requoteExpirySeconds", before.Value().RequoteExpirySeconds.value_or(10)},
                          {"offerExpirySeconds", before.Value().OfferExpirySeconds.value_or(15)}};
    EXPECT_TRUE(Await(o.PatchRiskAsync(back)).Ok());
}

// The dry run is the import without its writes: a name twice in one file is refused on its second line in both.
TEST_F(BrokerRulesTest, AnImportPreviewsWhatItImportsAndRefusesRepeatedOrBrokenNames) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    BackOfficeClient& o = *c.Office;
    const QString file = QStringLiteral("symbolName,spreadMarkup\nDUPNEW,0.1\nDUPNEW,0.2\nDUPOTHER,0.1\ndupnew,0.3\n"
                                        "\"CRLF\r\nSYM\",0.1\nTAB\tSYM,0.1\n\"BELL\u0007SYM\",0.1\n");
    const auto preview = Await(o.ImportSymbolsAsync(file, true));
    ASSERT_TRUE(preview.Ok()) << preview.ErrorBody().toStdString();
    EXPECT_EQ(preview.Value().Summary(), QStringLiteral("2 to add \u00B7 0 to update \u00B7 0 unchanged \u00B7 5 with errors"));
    const auto rows = preview.Value().Rows;
    // Rows with errors are listed too, in file order, so the indexes below match the file's
    // records.
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[1].Reason(), QStringLiteral("symbolName: DUPNEW is already on line 2 of this file"));
    EXPECT_EQ(rows[3].Reason(), QStringLiteral("symbolName: dupnew is already on line 2 of this file"));
    for (int i : {4, 5, 6})
        EXPECT_EQ(rows[i].Reason(), QStringLiteral("symbolName: no line breaks or control characters")) << rows[i].Symbol.toStdString();

    // The false turns the dry run off, so the same text is now really imported. The good rows are
    // added even though others in the file have errors.
    const auto imported = Await(o.ImportSymbolsAsync(file, false));
    ASSERT_TRUE(imported.Ok());
    EXPECT_EQ(imported.Value().AppliedSummary(), QStringLiteral("2 added \u00B7 0 updated \u00B7 0 unchanged \u00B7 5 not imported"));
    // Row by row the import must report what the preview showed; only the summary's wording
    // differs.
    EXPECT_EQ(imported.Value().Rows, rows);
    // The same file again: what was added is now unchanged, and the preview still says what the import does.
    const auto again = Await(o.ImportSymbolsAsync(file, true));
    // The repeated lines remain errors and are not counted as unchanged, although a symbol of that
    // name now exists.
    EXPECT_EQ(again.Value().Summary(), QStringLiteral("0 to add \u00B7 0 to update \u00B7 2 unchanged \u00B7 5 with errors"));
}

// The most rows one import takes, with every column of the export filled, fits the server's cap.
TEST_F(BrokerRulesTest, AFullExportOfTheMostRowsAnImportTakesIsAccepted) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    // One template row with long but valid values, copied for each symbol below. Its values have
    // to pass the server's checks, since the test expects no errors, and a short or empty value
    // would make the file smaller than a real one can be.
    backoffice::BrokerSymbol full;
    full.Category = QStringLiteral("Forex majors");
    full.Enabled = true;
    full.TradingMode = QStringLiteral("CLOSE_ONLY");
    full.MaxExposure = full.SpreadMarkup = full.CommissionPerLot = QStringLiteral("12345.6789");
    full.SwapLong = full.SwapShort = QStringLiteral("-12.3456789");
    full.MinLot = full.LotStep = QStringLiteral("0.01");
    full.MaxLot = QStringLiteral("10000");
    full.StopLevel = full.FreezeLevel = 99999;
    full.MaxSlippagePoints = QStringLiteral("1234.5");
    full.HedgedMarginPct = QStringLiteral("200");
    full.HoursSummary = QStringLiteral("Mon-Thu 00:05-23:55, Fri 00:05-21:55 (broker time)");
    full.DefaultBookType = QStringLiteral("B");
    full.TickSize = QStringLiteral("0.00001");
    full.TickValue = QStringLiteral("1.23456");
    full.MarginCurrency = full.ProfitCurrency = full.BaseCurrency = full.QuoteCurrency = QStringLiteral("USD");
    full.ExecutionMode = QStringLiteral("MARKET");
    full.FillPolicy = QStringLiteral("FILL_OR_KILL");
    full.SwapType = QStringLiteral("POINTS");
    full.TripleSwapDay = 3;
    full.MarginInitial = full.MarginMaintenance = QStringLiteral("0.0333333");
    full.Description = QStringLiteral("Full export row with a description as long as a broker writes them, commas, too");
    full.ContractSize = QStringLiteral("100000");
    QList<backoffice::BrokerSymbol> symbols;
    for (int i = 0; i < backoffice::SymbolCsv::MaxRows; ++i) {
        // The number is padded to at least four digits, so 7 gives FULLSYM0007.ECN. Each name must
        // differ, or the row would be refused as a repeat.
        full.SymbolName = QStringLiteral("FULLSYM%1.ECN").arg(i, 4, 10, QLatin1Char('0'));
        full.DisplayOrder = 100000 + i;
        symbols.append(full);
    }
    QStringList keys;
    // Takes the keys from the column list itself, so a column added later makes this file larger
    // without a change here.
    for (const auto& column : backoffice::SymbolCsv::Columns())
        keys.append(column.Key);
    // The callback answers every lookup with the same nine-digit number, so no value it supplies
    // is left out of the export.
    const QString csv = backoffice::SymbolCsv::Export(symbols, keys, [](const QString&) { return std::optional<double>(123456789); });
    ASSERT_TRUE(backoffice::SymbolCsv::CheckFile(csv).Error.isEmpty());
    // Guards the test itself: the text must exceed 262144 bytes, or a server limit of that size
    // would go unnoticed.
    EXPECT_GT(csv.toUtf8().size(), 256 * 1024);
    // Only a dry run, so the size and the rows are checked without adding the symbols to the
    // broker.
    const auto preview = Await(c.Office->ImportSymbolsAsync(csv, true));
    ASSERT_TRUE(preview.Ok()) << preview.Status() << " " << preview.ErrorBody().left(200).toStdString();
    EXPECT_EQ(preview.Value().Rows.size(), backoffice::SymbolCsv::MaxRows);
    EXPECT_EQ(preview.Value().Errors(), 0) << preview.Value().Rows.value(0).Reason().toStdString();
}

// The broker always keeps one active admin who can act; a read-only admin is not one. The refusal comes from the
// staff route itself, whoever asks, the last admin included.
TEST_F(BrokerRulesTest, TheLastActiveAdminStaysAndAReadOnlyAdminDoesNotCount) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    BackOfficeClient& o = *c.Office;
    const QString admin2 = QStringLiteral("stf-admin2");
    // While other admins remain, changing one's own role is refused as SELF_PROTECTED. Once they
    // are demoted the same kind of call gives LAST_ADMIN instead, so that rule is the one reported
    // when both apply.
    EXPECT_TRUE(Await(o.SetAdminRoleAsync(admin2, QStringLiteral("MANAGER"))).ErrorBody().contains(QStringLiteral("SELF_PROTECTED")));
    // Left as the one active admin beside the read-only one.
    for (const char* other : {"stf-admin", "stf-pending"})
        EXPECT_TRUE(Await(o.SetAdminRoleAsync(QLatin1String(other), QStringLiteral("MANAGER"))).Ok()) << other;
    // Both ways of losing the last admin are tried, by role and by status, and each must be
    // refused.
    const auto demoted = Await(o.SetAdminRoleAsync(admin2, QStringLiteral("SUPPORT")));
    const auto disabled = Await(o.SetAdminStatusAsync(admin2, QStringLiteral("DISABLED")));
    for (const auto* r : {&demoted, &disabled}) {
        EXPECT_EQ(r->Status(), 409);
        EXPECT_TRUE(r->ErrorBody().contains(QStringLiteral("LAST_ADMIN"))) << r->ErrorBody().toStdString();
    }
    // A change that keeps the admin an active admin is no loss.
    EXPECT_TRUE(Await(o.SetAdminRoleAsync(QStringLiteral("stf-readonly"), QStringLiteral("BROKER_ADMIN"))).Ok());
    // Gives both admins their role back. This works only because admin2 was refused its own
    // demotion and can still act.
    for (const char* other : {"stf-admin", "stf-pending"})
        EXPECT_TRUE(Await(o.SetAdminRoleAsync(QLatin1String(other), QStringLiteral("BROKER_ADMIN"))).Ok()) << other;
    const auto admins = Await(o.FetchAdminsAsync());
    // The final list shows that the refused calls left admin2 in its role and that stf-admin was
    // restored.
    for (const auto& a : admins.Value().Rows) {
        if (a.Id == u"stf-admin" || a.Id == u"stf-admin2") {
            EXPECT_EQ(a.Role, QStringLiteral("BROKER_ADMIN")) << a.Id.toStdString();
        }
    }
}

// An account outside the caller's scope is refused in one shape by every family, the ones whose handlers look the
// account up themselves included, and the back office words each refusal from it.
TEST_F(BrokerRulesTest, EveryFamilyRefusesAnAccountOutOfScopeInOneShape) {
    // This staff member's scope does not include 5002. The requests below are made through the
    // broker's own control routes, which do not go through that staff login, and their returned
    // ids are needed to build the paths.
    auto scoped = broker->Staff(QStringLiteral("scoped"));
    const QString funds = broker->Made(QStringLiteral("/dev/funds-request"), R"({"account":"5002","type":"DEPOSIT","amount":"5.00"})");
    const QString kyc = broker->Made(QStringLiteral("/dev/kyc-submission"), R"({"account":"5002","documentType":"PASSPORT"})");
    const QString leverage = broker->Made(QStringLiteral("/dev/leverage-request"), R"({"account":"5002","to":50})");
    // The funds, KYC and leverage decisions name only a request id, so the server must find the
    // account behind it before it can judge the scope. The transfer has 5002 as its source. The
    // label is the part of the refusal that differs between families.
    const struct {
        const char* Method;
        QString Path;
        std::optional<JsonBody::Object> Body;   // none: a GET
        const char* Label;
    } cases[] = {
        {"PATCH", "/api/manage/funds-requests/" + funds, JsonBody::Object{{"action", "APPROVE"}, {"note", ""}}, "Client money"},
        {"GET", "/api/manage/accounts/5002/funds", std::nullopt, "Client money"},
        {"GET", "/api/manage/accounts/5002/funds-history", std::nullopt, "Client money"},
        {"POST", "/api/manage/transfers", JsonBody::Object{{"fromAccountId", "5002"}, {"toAccountId", "5001"}, {"amount", "1.00"}, {"note", ""}},
         "Client money"},
        {"PATCH", "/api/manage/kyc-requests/" + kyc, JsonBody::Object{{"action", "APPROVE"}}, "KYC and applications"},
        {"GET", "/api/manage/kyc-requests/" + kyc + "/document?side=front", std::nullopt, "KYC and applications"},
        {"PATCH", "/api/manage/crm/leverage-requests", JsonBody::Object{{"id", leverage}, {"action", "APPROVE"}}, "CRM"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE((QLatin1String(k.Method) + u' ' + k.Path).toStdString());
        const auto r = !k.Body ? Await(scoped.Api->GetJsonAsync(k.Path))
                               : Await(ondel::api::Raw(*scoped.Api).SendJsonAsync(QLatin1String(k.Method), k.Path, JsonBody::Value(*k.Body)));
        EXPECT_EQ(r.Status(), 403);
        const io::JsonElement body = io::ParseJson(r.ErrorBody().toUtf8());
        // Compares the full list of names, so an extra field, or one family with a shape of its
        // own, fails the test.
        EXPECT_EQ(body.Names(), (QStringList{"error", "permissionLabel"})) << r.ErrorBody().toStdString();
        EXPECT_EQ(body["error"].String(), QStringLiteral("ACCOUNT_OUT_OF_SCOPE"));
        EXPECT_EQ(r.Error(), QStringLiteral("ACCOUNT_OUT_OF_SCOPE"));
        EXPECT_EQ(backoffice::ServerRefusal::From(r).PermissionLabel, QLatin1String(k.Label));
    }
    // The staff-funds reader takes the refusal for what it is, never for a server without the route.
    const auto [form, error] = Await(scoped.Office->FetchStaffFundsFormAsync(QStringLiteral("5002")));
    EXPECT_FALSE(form);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Status, 403);
    EXPECT_FALSE(error->RouteMissing());
}

}  // namespace
}  // namespace ondel::test
