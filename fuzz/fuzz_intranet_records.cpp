// The intranet records read from server bodies: an approval page and document, a notice page,
// detail and category list, the draft address check and the server time reader, both on JSON
// and on the raw bytes as a time text. Only the readers' own errors may come out; a document
// that reads has amounts whose sum is defined; a time that reads is a valid instant that its
// own UTC text gives back.

#include <exception>
#include <limits>

#include "approvals/approval_records.h"
#include "calendar/kst_time.h"
#include "core/api_error.h"
#include "fuzz_support.h"
#include "notices/notice_records.h"

using namespace kesto;
using fuzz::attempt;

namespace {

void checkTime(const QString& text) {
    const std::optional<QDateTime> t = parseKstInstant(text);
    if (!t) return;
    fuzz::require(t->isValid() && t->timeSpec() == Qt::UTC, "a time that reads is a UTC instant");
    // Years past 9999 or before 1 have no four-digit text to read back.
    const int year = t->date().year();
    if (year < 1 || year > 9999) return;
    const QString again = t->toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
    fuzz::require(parseKstInstant(again) == t, "a time reads back from its UTC text");
}

void checkDocument(const ApprovalDocument& d) {
    std::int64_t sum = 0;
    for (const ApprovalAmountItem& item : d.items)
        fuzz::require(!__builtin_add_overflow(sum, item.amount, &sum), "a document's amounts add up within 64 bits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        checkTime(QString::fromUtf8(bytes));
        Json value;
        try {
            value = json::parse(bytes);
        } catch (const FormatError&) {
            return 0;
        }
        attempt([&] { parseServerTime(value); });
        if (value.is_string()) checkTime(json::qstr(value.get_ref<const std::string&>()));
        attempt([&] { readApprovalPage(value); });
        attempt([&] { checkDocument(ApprovalDocument::fromJson(value)); });
        attempt([&] { readNoticePage(value); });
        attempt([&] { NoticeDetail::fromJson(value); });
        attempt([&] { readNoticeCategories(value); });
        attempt([&] {
            try {
                const QUrl url = checkDraftUrl(value);
                const QString scheme = url.scheme().toLower();
                fuzz::require((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty(),
                              "a draft address that passes is http(s) with a host");
            } catch (const ApiError& e) {
                fuzz::require(e.code() == QStringLiteral("bad_draft_url"), "a refused draft address is bad_draft_url");
            }
        });
        if (value.is_object())
            for (auto it = value.begin(); it != value.end(); ++it) jsonIdText(value, it.key().c_str());
    } catch (const std::exception& e) {
        fuzz::unexpected(e.what());
    }
    return 0;
}
