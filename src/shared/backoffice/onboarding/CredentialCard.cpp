/*
 * Builds the cards that show new login details, and checks the passwords and phone numbers typed
 * on the way there. The card builders collect labelled rows, drop the empty ones and mark the
 * password row as secret; debug output masks that row, while CopyBlock writes it in clear. The
 * password and phone checks hold no state and answer with a message, where no message or an empty
 * one means accepted.
 */
#include "shared/backoffice/onboarding/CredentialCard.h"

#include "shared/backoffice/framework/ScreenPrimitives.h"

#include <QStringList>

namespace ondel::backoffice {

QDebug operator<<(QDebug d, const CredentialRow& row) {
    // Puts back the caller's stream settings on return, since nospace() below would otherwise stay
    // in force for whatever is logged next.
    QDebugStateSaver keep(d);
    d.nospace() << "CredentialRow(" << row.Label << ", " << (row.Secret ? QStringLiteral("***") : row.Value) << ')';
    return d;
}

QList<CredentialRow> CredentialText::AccountRows(const QString& account, const QString& name, const QString& group, const QString& type,
                                                 const QString& server, const QString& webLogin, const QString& password) {
    const QList<CredentialRow> all{
        {QStringLiteral("Account"), account, false}, {QStringLiteral("Name"), name, false},
        {QStringLiteral("Group"), GroupLine(group, type), false}, {QStringLiteral("Server"), server, false},
        {QStringLiteral("Web login"), webLogin, false}, {QStringLiteral("Password"), password, true},
    };
    QList<CredentialRow> rows;
    // Details the caller does not have get no line at all. The order of the list above is the
    // order on the card and in the copied text.
    for (const auto& r : all)
        if (!r.Value.isEmpty())
            rows.append(r);
    return rows;
}

// Only "demo", in any letter case, reads as Demo. Every other type that is not empty reads as
// Live, so a new type name would show as Live too; an empty type adds no word.
QString CredentialText::GroupLine(const QString& group, const QString& type) {
    QString word;
    if (type.compare(QLatin1String("demo"), Qt::CaseInsensitive) == 0)
        word = QStringLiteral("Demo");
    else if (!type.isEmpty())
        word = QStringLiteral("Live");
    return Parts::Dot({group, word});
}

QString CredentialText::WebLoginUrl(const QString& host) {
    QString h = host.trimmed();
    if (h.isEmpty())
        return {};
    // Strips every trailing slash, because the path added below brings its own.
    while (h.endsWith(u'/'))
        h.chop(1);
    return QStringLiteral("https://") + h + QStringLiteral("/trade");
}

CredentialCardSpec CredentialText::NewAccount(const QString& account, const QString& name, const QString& group, const QString& type,
                                              const QString& server, const QString& webLogin, const QString& password, const QString& note) {
    CredentialCardSpec c;
    c.Title = NewAccountTitle;
    c.Subtitle = Parts::Dot({account, name});
    c.Rows = AccountRows(account, name, group, type, server, webLogin, password);
    c.Note = note;
    return c;
}

CredentialCardSpec CredentialText::Password(const PasswordResetOutcome& outcome, const QString& password, const QString& account,
                                            const QString& name, const QString& group, const QString& type, const QString& server,
                                            const QString& webLogin, bool set) {
    CredentialCardSpec c;
    c.Title = set ? SetTitle : ResetTitle;
    c.Subtitle = Parts::Dot({account, name});
    c.Rows = AccountRows(account, name, group, type, server, webLogin, password);
    // Hidden is set only if the mail went out and there is a password to hide. If it was not
    // mailed, the card keeps Hidden false and HeadOk false and gives the cause in its head line.
    if (outcome.Emailed) {
        c.HeadLine = SentTo(outcome.To);
        c.HeadOk = true;
        c.Hidden = !password.isEmpty();
    } else {
        c.HeadLine = NotEmailed(outcome);
    }
    return c;
}

CredentialCardSpec CredentialText::Staff(bool isNew, const QString& email, const QString& role, const QString& server, const QString& password) {
    CredentialCardSpec c;
    c.Title = isNew ? NewStaffTitle : StaffResetTitle;
    c.Subtitle = email;
    const QList<CredentialRow> all{{QStringLiteral("Staff sign-in"), email, false},
                                   {QStringLiteral("Role"), role, false},
                                   {QStringLiteral("Backoffice server"), server, false},
                                   {QStringLiteral("Password"), password, true}};
    for (const auto& r : all)
        if (!r.Value.isEmpty())
            c.Rows.append(r);
    return c;
}

QString CredentialText::SentTo(const QString& address) {
    return QStringLiteral("✓ New password sent to ") + (address.isEmpty() ? QStringLiteral("the client") : address);
}

QString CredentialText::NotEmailed(const PasswordResetOutcome& outcome) {
    const QString& code = outcome.NotEmailedReason;
    if (code == u"INTERNAL_ACCOUNT")
        return QStringLiteral("Internal account: not e-mailed");
    if (code == u"NO_EMAIL")
        return QStringLiteral("No e-mail address on this account");
    if (code == u"NOT_REQUESTED")
        return QStringLiteral("Not e-mailed");
    // The general fallback flag is looked at after the specific codes, so NO_EMAIL with
    // EmailFallback set still names the missing address. An unlisted code without the flag ends in
    // the plain wording below.
    if (code == u"UNAVAILABLE" || outcome.EmailFallback)
        return QStringLiteral("Not e-mailed: e-mail is unavailable");
    return QStringLiteral("Not e-mailed");
}

QString CredentialText::CopyBlock(const CredentialCardSpec& card, const QString& heading) {
    QString out;
    const QString h = heading.trimmed();
    if (!h.isEmpty())
        out += h + QStringLiteral(": your login details\r\n");
    // Tests for empty values again, because a card can be filled without the builders above.
    for (const auto& r : card.Rows)
        if (!r.Value.isEmpty())
            out += r.Label + QStringLiteral(": ") + r.Value + QStringLiteral("\r\n");
    // Walks back over the line break that the last row left. The test for zero comes first, so a
    // card without heading and rows gives an empty string and never reads before the start.
    qsizetype end = out.size();
    while (end > 0 && out[end - 1].isSpace())
        --end;
    out.truncate(end);
    return out;
}

bool PasswordRule::Ok(const QString& password) {
    // Code points, not UTF-16 units: an emoji is one character.
    const QList<uint> points = password.toUcs4();
    // Seven emoji take fourteen UTF-16 units but count as seven here, so they are too short; an
    // eighth character meets the length rule.
    if (points.size() < 8 || points.size() > 128)
        return false;
    bool letter = false, digit = false;
    for (const uint cp : points) {
        const auto cat = QChar::category(char32_t(cp));
        // The range test relies on Qt numbering its letter categories in one unbroken run from
        // Letter_Uppercase to Letter_Other. Letters without case, such as Chinese ones, fall
        // inside it.
        letter = letter || (cat >= QChar::Letter_Uppercase && cat <= QChar::Letter_Other);
        digit = digit || cat == QChar::Number_DecimalDigit;
    }
    return letter && digit;
}

QString PasswordRule::Hint(const QString& password) {
    return Ok(password) ? QStringLiteral("✓ Strong enough") : QStringLiteral("8+ characters, letters and digits");
}

// Strength is judged before the match, so a weak password that also differs from its confirmation
// gets the strength message. No value means both tests passed.
std::optional<QString> PasswordRule::Validate(const QString& password, const QString& confirmation) {
    if (!Ok(password))
        return Text;
    if (password != confirmation)
        return QStringLiteral("Passwords don't match.");
    return std::nullopt;
}

QString PhoneInput::Digits(const QString& text) {
    QString d;
    // Compares with '0' to '9' instead of asking isDigit, which would let digits of other scripts
    // into the number.
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            d += c;
    return d;
}

// Keeps digits only and puts one plus in front: "(12) 34-5" becomes "+12345". Text without digits
// gives an empty string, not a lone plus. It does not test the length; Check does that.
QString PhoneInput::Normalize(const QString& text) {
    const QString d = Digits(text);
    return d.isEmpty() ? QString() : QStringLiteral("+") + d;
}

// Returns the error text, or an empty string if the number is fine. Absent or blank input passes,
// so a caller that requires a phone number must test for that itself.
QString PhoneInput::Check(const std::optional<QString>& text) {
    QString t = text.value_or(QString()).trimmed();
    if (t.isEmpty())
        return {};
    // Takes off one leading plus only. A second one, or one further in, meets the loop's last
    // branch and is refused.
    if (t.startsWith(u'+'))
        t.remove(0, 1);
    int digits = 0;
    for (const QChar c : t) {
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c != u' ' && c != u'(' && c != u')' && c != u'-' && c != u'.')
            return BadShape;
    }
    return digits >= MinDigits && digits <= MaxDigits ? QString() : BadShape;
}

std::pair<QString, QString> PhoneInput::OnCountryChanged(const QString& current, const QString& lastAuto, const QString& prefix) {
    const QString cur = current.trimmed();
    const QString last = lastAuto.trimmed();
    // With "+44 " filled in before and still in the field, the prefix "+33" makes both results
    // "+33 ". Once the user has typed "+44 77", the texts differ and both come back unchanged.
    // Trimming lets the match survive a lost trailing space.
    if (cur.isEmpty() || (!last.isEmpty() && cur == last)) {
        const QString filled = prefix.isEmpty() ? QString() : prefix + u' ';
        // The second value has to come back as lastAuto on the next change, or the field would
        // look like the user's own text. An empty prefix clears both.
        return {filled, filled};
    }
    return {current, lastAuto};
}

bool PhoneInput::IsOnlyAuto(const QString& current, const QString& autoText) {
    // An empty field with nothing filled in is not "only auto", hence the first test.
    return !autoText.isEmpty() && autoText.trimmed() == current.trimmed();
}

}  // namespace ondel::backoffice
