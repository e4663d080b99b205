// Mail's records read from server bodies (a folder list, a list page, a message, the account and
// the people suggestions), a pasted recipient text's split and the reply and forward content of
// any message that reads. Only the readers' own errors may come out; the split keeps every
// character that is no separator; an answer's message id is sendable.

#include <exception>

#include "core/json.h"
#include "fuzz_support.h"
#include "mail/data/mail_records.h"
#include "mail/mail_rules.h"

using namespace kesto;
using fuzz::attempt;

namespace {

void checkSplit(const QString& text) {
    const RecipientSplit split = splitRecipientText(text);
    QString kept;
    for (const QString& p : split.pieces) kept += p;
    kept += split.rest;
    QString expected;
    for (QChar c : text)
        if (!isRecipientSeparator(c)) expected += c;
    fuzz::require(kept == expected, "the split keeps every character that is no separator");
    for (const QString& p : split.pieces) fuzz::require(!holdsRecipientSeparator(p), "no piece holds a separator");
    if (isValidMailAddress(text)) fuzz::require(!holdsRecipientSeparator(text) && text.size() <= 254, "an address is one piece");
}

void checkDrafts(const MailMessage& m) {
    for (MailComposeMode mode : {MailComposeMode::reply, MailComposeMode::replyAll, MailComposeMode::forward}) {
        for (MailFolderKind folder : {MailFolderKind::inbox, MailFolderKind::sent}) {
            const MailComposeDraft d = buildMailReplyDraft(m, mode, folder, QStringLiteral("me@kesto.example"));
            if (mode == MailComposeMode::forward) fuzz::require(!d.inReplyTo && d.to.isEmpty(), "a forward answers nobody");
            if (d.inReplyTo)
                fuzz::require(d.inReplyTo->startsWith(QLatin1Char('<')) && d.inReplyTo->endsWith(QLatin1Char('>')),
                              "a message id is in angle brackets");
            for (const QString& c : d.cc)
                for (const QString& t : d.to) fuzz::require(c.compare(t, Qt::CaseInsensitive) != 0, "nobody in both to and cc");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        checkSplit(QString::fromUtf8(bytes));
        Json value;
        try {
            value = json::parse(bytes);
        } catch (const FormatError&) {
            return 0;
        }
        attempt([&] { readMailFolders(value); });
        attempt([&] { readMailListPage(value); });
        attempt([&] { readMailAccount(value); });
        attempt([&] { readRecipientSuggestions(value); });
        attempt([&] { checkDrafts(readMailMessage(value)); });
    } catch (const std::exception& e) {
        fuzz::unexpected(e.what());
    }
    return 0;
}
