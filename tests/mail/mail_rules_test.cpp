// Mail's pure rules and readers: the address test and the separators, a pasted text's split,
// reply and forward content, the date texts, and the strict record readers.

#include <gtest/gtest.h>

#include "mail/data/mail_records.h"
#include "mail/mail_rules.h"
#include "support/qt_printers.h"

namespace kesto {
namespace {

// The tests feed fixed inputs to the mail rules and record readers and compare the results with
// literals. JSON texts go through parsed() into the readers, while message() and a() build the
// records that buildMailReplyDraft turns into drafts. Most cases sit in tables whose loops print
// the failing input. The tests share no state, but SubjectsIdsQuoteAndDroppedNames keeps changing
// one message, so its later expectations depend on the assignments before them.
Json parsed(const char* text) { return json::parse(QByteArray(text)); }

TEST(MailRulesTest, Addresses) {
    // A 64-character local part must pass, but it is no upper bound here: ok254 passes with 242
    // characters before the @. The limit these cases pin down is the total, 254 accepted and 255
    // refused.
    const QString local64 = QString(64, QLatin1Char('a'));
    // 255 units that match the pattern: refused by length alone.
    const QString long255 = QString(243, QLatin1Char('a')) + QStringLiteral("@example.com");
    // Guards the case itself: 243 letters plus the 12 characters from the @ on make 255. One
    // letter fewer would be a valid address.
    ASSERT_EQ(long255.size(), 255);
    const QString ok254 = QString(242, QLatin1Char('a')) + QStringLiteral("@example.com");
    const struct {
        QString text;
        bool valid;
    } cases[] = {
        {"kim@kesto.example", true},
        {"o'neil+tag@mail.dept.co.kr", true},
        {local64 + "@x.org", true},
        {ok254, true},
        {long255, false},
        {".kim@kesto.example", false},
        {"kim..lee@kesto.example", false},
        {"kim@kesto.x", false},
        {"kim.@kesto.example", false},
        {"kim@-kesto.example", false},
        {"kim@kesto.example\n", false},  // a trailing line break
        {"kim@kesto.example ", false},
        {"김@kesto.example", false},
        {"kim@kesto", false},
        {"", false},
        {"KIM@KESTO.EXAMPLE", true},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidMailAddress(c.text), c.valid) << c.text.toStdString();
}

TEST(MailRulesTest, SeparatorsAndThePastedSplit) {
    // The accepted set is not that of QChar::isSpace, which refuses U+FEFF and accepts U+0085.
    // Replacing the rule with that call would fail here and in the next loop.
    for (char16_t c : {u',', u';', u' ', u'\t', u'\n', u'\r', u'\u00A0', u'\u3000', u'\u2028', u'\uFEFF', u'\u2003'})
        EXPECT_TRUE(isRecipientSeparator(QChar(c))) << int(c);
    for (char16_t c : {u'a', u'@', u'.', u'-', u'\u200B', u'\u0085'}) EXPECT_FALSE(isRecipientSeparator(QChar(c))) << int(c);
    // A separator closes the piece before it, even an empty one: the comma ends the first address,
    // the space after it ends "", and the final space ends the last address, so nothing is left as
    // rest.
    const RecipientSplit pasted = splitRecipientText(QStringLiteral("a@b.com, x b@c.org "));
    EXPECT_EQ(pasted.pieces, (QStringList{"a@b.com", "", "x", "b@c.org"}));
    EXPECT_EQ(pasted.rest, QString());
    // Text after the last separator is still being typed, so it comes back as rest and not as a
    // piece.
    const RecipientSplit typing = splitRecipientText(QStringLiteral("a@b.com;kim"));
    EXPECT_EQ(typing.pieces, QStringList{"a@b.com"});
    EXPECT_EQ(typing.rest, QStringLiteral("kim"));
    EXPECT_FALSE(holdsRecipientSeparator(QStringLiteral("kim@kesto.example")));
}

// A null from leaves the sender unset, which is how the tests get a message without one. The id is
// stored without angle brackets, so drafts have to add them.
MailMessage message(const char* from, std::vector<MailAddress> to, std::vector<MailAddress> cc = {}) {
    MailMessage m;
    m.summary.uid = 1;
    m.summary.subject = QStringLiteral("Hello");
    if (from) m.summary.from = MailAddress{QStringLiteral("에이"), QString::fromUtf8(from)};
    m.summary.to = std::move(to);
    m.cc = std::move(cc);
    // CRLF line ends and an empty line are deliberate input for the quoting checked further down.
    m.text = QStringLiteral("a\r\n\r\nb");
    m.messageId = QStringLiteral("abc@x");
    return m;
}

MailAddress a(const char* address) { return {QString(), QString::fromUtf8(address)}; }

TEST(MailRulesTest, ReplyRecipients) {
    using M = MailComposeMode;
    // The case differs from all three spellings in the message, so dropping the user's own address
    // has to ignore case.
    const std::optional<QString> me = QStringLiteral("Me@K.example");
    const MailMessage m = message("a@x.com", {a("me@k.example"), a("B@x.com"), a("b@x.com")}, {a("c@x.com"), a("A@x.com"), a("ME@k.example")});
    // Reply-all from the inbox with a known own address: To starts with the sender, loses the user
    // and keeps B but not its lower-case double; Cc keeps c, as A repeats the sender. Without an
    // own address the user stays in To, and the Cc spelling falls away as a duplicate. In the sent
    // folder the original To is answered instead, so A is no repeat there and stays in Cc.
    const struct {
        M mode;
        MailFolderKind folder;
        std::optional<QString> own;
        QStringList to, cc;
    } cases[] = {
        {M::reply, MailFolderKind::inbox, me, {"a@x.com"}, {}},
        {M::reply, MailFolderKind::inbox, std::nullopt, {"a@x.com"}, {}},
        {M::replyAll, MailFolderKind::inbox, me, {"a@x.com", "B@x.com"}, {"c@x.com"}},
        {M::replyAll, MailFolderKind::inbox, std::nullopt, {"a@x.com", "me@k.example", "B@x.com"}, {"c@x.com"}},
        {M::reply, MailFolderKind::sent, me, {"B@x.com"}, {}},
        {M::replyAll, MailFolderKind::sent, me, {"B@x.com"}, {"c@x.com", "A@x.com"}},
        {M::forward, MailFolderKind::inbox, me, {}, {}},
    };
    for (const auto& c : cases) {
        const MailComposeDraft d = buildMailReplyDraft(m, c.mode, c.folder, c.own);
        EXPECT_EQ(d.to, c.to) << int(c.mode) << " " << int(c.folder);
        EXPECT_EQ(d.cc, c.cc) << int(c.mode) << " " << int(c.folder);
    }
    // With no sender there is nobody to answer, and the To recipients are not used as a
    // substitute.
    EXPECT_TRUE(buildMailReplyDraft(message(nullptr, {a("b@x.com")}), M::reply, MailFolderKind::inbox, me).to.isEmpty());
}

TEST(MailRulesTest, SubjectsIdsQuoteAndDroppedNames) {
    // A prefix already there is recognised whatever its case and without a space after the colon.
    // "Fwd:" does not count as "FW:", so that subject gets a second prefix.
    const struct {
        const char *prefix, *subject, *expected;
    } subjects[] = {{"RE", "Re: Hello", "Re: Hello"}, {"FW", "Fwd: Hello", "FW: Fwd: Hello"}, {"RE", "", "RE: "},
                    {"RE", "  Hello  ", "RE: Hello"}, {"FW", "fw:x", "fw:x"}};
    for (const auto& s : subjects) EXPECT_EQ(withSubjectPrefix(s.prefix, s.subject), QString::fromUtf8(s.expected)) << s.subject;

    MailMessage m = message("a@x.com", {a("me@k.example")});
    // An id is trimmed and put in one pair of brackets. Inner whitespace, U+3000 included, or a
    // stray bracket drops it. The 500-character limit counts the id without its brackets, so the
    // longest result has 502.
    const struct {
        std::optional<QString> id;
        std::optional<QString> expected;
    } ids[] = {{"abc@x", "<abc@x>"}, {" <abc@x> ", "<abc@x>"}, {"a b@x", std::nullopt}, {"<a<b>", std::nullopt},
               {QString(500, 'x'), "<" + QString(500, 'x') + ">"}, {QString(501, 'x'), std::nullopt}, {std::nullopt, std::nullopt},
               {"a\u3000b", std::nullopt}};
    for (const auto& c : ids) {
        m.messageId = c.id;
        EXPECT_EQ(buildMailReplyDraft(m, MailComposeMode::reply, MailFolderKind::inbox, std::nullopt).inReplyTo, c.expected)
            << c.id.value_or("none").toStdString();
        // A forward starts a new thread, so even a well-formed id is left out.
        EXPECT_FALSE(buildMailReplyDraft(m, MailComposeMode::forward, MailFolderKind::inbox, std::nullopt).inReplyTo);
    }

    // The body shows Korean time, nine hours ahead: 05:07 UTC becomes 14:07, written as 오후 2:07.
    m.summary.date = QDateTime(QDate(2025, 3, 5), QTime(5, 7), Qt::UTC);
    m.cc = {MailAddress{QStringLiteral("씨"), QStringLiteral("c@x.com")}};
    const MailComposeDraft reply = buildMailReplyDraft(m, MailComposeMode::reply, MailFolderKind::inbox, std::nullopt);
    // The quote turns CRLF into plain line feeds, and the empty line becomes a bare ">" without a
    // trailing space.
    EXPECT_EQ(reply.body, QStringLiteral("\n\n----- 원본 메일 -----\n보낸 사람: 에이 <a@x.com>\n보낸 시각: 2025년 3월 5일 오후 2:07\n"
                                         "받는 사람: me@k.example\n참조: 씨 <c@x.com>\n제목: Hello\n\n> a\n>\n> b"));
    MailMessage bare = message(nullptr, {});
    // Blank text counts as no text, so the quote is taken from the HTML.
    bare.text = QStringLiteral(" ");
    bare.html = QStringLiteral("<p>word</p>");
    const MailComposeDraft fw = buildMailReplyDraft(bare, MailComposeMode::forward, MailFolderKind::inbox, std::nullopt);
    // The date and Cc lines vanish when they have no value, while the sender and recipient lines
    // stay with nothing after the colon.
    EXPECT_EQ(fw.body, QStringLiteral("\n\n----- 전달된 메일 -----\n보낸 사람: \n받는 사람: \n제목: Hello\n\n> word"));

    // The third-listed property, true for the first entry, marks an inline picture. It is not
    // reported as dropped; the two ordinary files are, in their order.
    m.attachments = {{"1", "inline.png", 10, true}, {"2", "a.pdf", 10, false}, {"3", "b.xlsx", 10, false}};
    EXPECT_EQ(buildMailReplyDraft(m, MailComposeMode::forward, MailFolderKind::inbox, std::nullopt).droppedAttachmentNames,
              (QStringList{"a.pdf", "b.xlsx"}));
    EXPECT_TRUE(buildMailReplyDraft(m, MailComposeMode::replyAll, MailFolderKind::inbox, std::nullopt).droppedAttachmentNames.isEmpty());
}

TEST(MailRulesTest, TimesAndAddresses) {
    // Hours 0 and 12 both print as 12; the word in front tells midnight from noon.
    EXPECT_EQ(formatAmPmTime(QTime(0, 5)), QStringLiteral("오전 12:05"));
    EXPECT_EQ(formatAmPmTime(QTime(12, 30)), QStringLiteral("오후 12:30"));
    EXPECT_EQ(formatAmPmTime(QTime(9, 0)), QStringLiteral("오전 9:00"));
    // 15:01 UTC plus nine hours is 00:01 the next day, so the shift also moves the day, month and
    // year.
    EXPECT_EQ(formatMailDateTime(QDateTime(QDate(2024, 12, 31), QTime(15, 1), Qt::UTC)), QStringLiteral("2025년 1월 1일 오전 12:01"));
    EXPECT_EQ(formatMailDateTime(std::nullopt), QString());
    EXPECT_EQ(formatMailAddress({QStringLiteral("김"), QStringLiteral("k@x.com")}), QStringLiteral("김 <k@x.com>"));
    EXPECT_EQ(formatMailAddress({QString(), QStringLiteral("k@x.com")}), QStringLiteral("k@x.com"));
}

TEST(MailRecordsTest, ReadersTakeTheirDefaults) {
    // Unread counts are cut, not rounded, so 3.9 gives 3, and a missing one gives 0. A folder id
    // that is not known is skipped without failing the others.
    EXPECT_EQ(readMailFolders(parsed(R"([{"id":"inbox","unseen":3.9},{"id":"archive","unseen":1},{"id":"trash","name":null}])")),
              (std::vector<MailFolder>{{MailFolderKind::inbox, 3}, {MailFolderKind::trash, 0}}));
    // A sender that is no object and a date that cannot be read become empty values; neither costs
    // the row. The fractional uid is cut to 7.
    const MailListPage page = readMailListPage(parsed(R"({"items":[{"uid":7.5,"from":"x@y.com","date":"어제","size":3}],"total":9})"));
    ASSERT_EQ(page.items.size(), 1u);
    const MailSummary& s = page.items[0];
    EXPECT_EQ(s.uid, 7);
    EXPECT_FALSE(s.from);
    EXPECT_FALSE(s.date);
    // A missing flag must not make a message look unread, so seen defaults to true where the other
    // flags default to false.
    EXPECT_TRUE(s.seen);
    EXPECT_FALSE(s.flagged);
    EXPECT_FALSE(s.hasAttachments);
    EXPECT_FALSE(page.hasMore);
    const MailMessage m = readMailMessage(parsed(R"({"uid":1,"date":"2025-03-05T14:07:00+09:00","attachments":[{}],"html":"<p>word</p>","text":"  "})"));
    EXPECT_EQ(m.summary.date, QDateTime(QDate(2025, 3, 5), QTime(5, 7), Qt::UTC));
    EXPECT_EQ(m.attachments, (std::vector<MailAttachment>{{"", "파일", 0, false}}));
    EXPECT_EQ(m.plainText(), QStringLiteral("word"));
    EXPECT_FALSE(m.messageId);
    EXPECT_EQ(readMailMessage(parsed(R"({"uid":1,"text":" ","html":""})")).plainText(), QString());
    EXPECT_EQ(readMailAccount(parsed(R"({"address":"k@x.com"})")), (MailAccount{"k@x.com", false}));
    EXPECT_EQ(readMailAccount(parsed(R"({"address":null,"verified":true})")), (MailAccount{std::nullopt, true}));
    // A missing name is filled with the address. Entries whose address is empty, absent or not a
    // string are skipped, as is an element that is no object.
    EXPECT_EQ(readRecipientSuggestions(parsed(R"([{"name":"김","email":"k@x.com","departmentName":"개발팀"},{"email":"n@x.com"},
        {"name":"빈","email":""},{"name":"없음"},{"email":3},"text"])")),
              (std::vector<RecipientSuggestion>{{"김", "k@x.com", "개발팀"}, {"n@x.com", "n@x.com", std::nullopt}}));
    // Leniency ends here: a missing or textual uid, a flag that is no boolean, a To that is no
    // list or a wrong outer shape refuses the whole page.
    for (const char* body : {R"({"items":[{"subject":"no uid"}]})", R"({"items":[{"uid":"7"}]})", R"({"items":[{"uid":1,"seen":"yes"}]})",
                             R"({"items":[{"uid":1,"to":{"address":"x"}}]})", R"({"items":[{"uid":1,"date":5}], "hasMore":1})", "[]"})
        EXPECT_THROW(readMailListPage(parsed(body)), FormatError) << body;
    // An unknown folder name is skipped above, but an id that is not text is an error.
    for (const char* body : {R"({"items":[]})", R"([{"id":5}])", R"(["inbox"])"}) EXPECT_THROW(readMailFolders(parsed(body)), FormatError) << body;
}

}  // namespace
}  // namespace kesto
