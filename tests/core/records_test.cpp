/*
 * Checks the path from JSON text to the program's records and back, along with some small helpers.
 * The strict parser refuses bad text before a value exists, the typed readers refuse wrong kinds
 * and ranges, and Person and UserProfile build on such values and write them out again. Malformed
 * input shows up as FormatError, apart from the few fields and readers that are lenient by rule
 * and give a default or no value.
 */
#include <gtest/gtest.h>

#include "core/helpers.h"
#include "frame_model/intranet_site.h"
#include "core/person.h"
#include "support/qt_printers.h"

using namespace kesto;

TEST(PersonRecord, MinimalMapReadsWithDefaultsAndWritesAllNineKeys) {
    const Person p = Person::fromJson(Json::parse(R"({"id":"u1","employeeNo":"1001","name":"김민준"})"));
    EXPECT_EQ(p.presence, QStringLiteral("offline"));
    EXPECT_TRUE(p.active);
    // Tests that the fields are unset, not that their text is empty; an empty string read in place
    // of a missing key would fail.
    EXPECT_FALSE(p.departmentName || p.position || p.title || p.photoUrl);
    const Json out = p.toJson();
    // The keys are gathered in the order Json holds them, which has to be the order of writing; a
    // type that sorts its keys would put "active" first.
    std::vector<std::string> keys;
    for (auto it = out.begin(); it != out.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "employeeNo", "name", "departmentName", "position", "title", "photoUrl",
                                              "presence", "active"}));
    // An unset field is written as null and not left out, so a reader finds all the keys every
    // time.
    EXPECT_TRUE(out["title"].is_null());
}

TEST(PersonRecord, NullsDefaultAndWrongTypesFail) {
    // For presence and active a null means the same as a missing key. A required field such as
    // name has no default, so there a null fails.
    const Person p = Person::fromJson(Json::parse(R"({"id":"u","employeeNo":"1","name":"n","presence":null,"active":null})"));
    EXPECT_EQ(p.presence, QStringLiteral("offline"));
    EXPECT_TRUE(p.active);
    EXPECT_FALSE(Person::fromJson(Json::parse(R"({"id":"u","employeeNo":"1","name":"n","active":false})")).active);
    // Nothing is converted to fit: 5 does not become the id "5", "yes" does not become true, and a
    // list in place of the object fails as well.
    for (const char* bad : {R"({"employeeNo":"1","name":"n"})", R"({"id":5,"employeeNo":"1","name":"n"})",
                            R"({"id":"u","employeeNo":"1","name":null})", R"({"id":"u","employeeNo":"1","name":"n","title":3})",
                            R"({"id":"u","employeeNo":"1","name":"n","active":"yes"})", R"([1])"})
        EXPECT_THROW(Person::fromJson(Json::parse(bad)), FormatError) << bad;
}

TEST(UserProfileRecord, GuestExpiryKeepsTheInstantInUtc) {
    auto p = UserProfile::fromJson(Json::parse(
        R"({"id":"g","employeeNo":"guest-1","name":"체험","guestExpiresAt":"2026-12-31T18:00:00+09:00","dndStart":"22:00"})"));
    ASSERT_TRUE(p.guestExpiresAt);
    // Both sides are compared as seconds since the epoch: 18:00 at +09:00 is the same instant as
    // 09:00 UTC, whichever offset the value carries.
    EXPECT_EQ(p.guestExpiresAt->toSecsSinceEpoch(), QDateTime::fromString("2026-12-31T09:00:00Z", Qt::ISODate).toSecsSinceEpoch());
    const Json out = p.toJson();
    // The offset is not kept. The written form is UTC with milliseconds, and reading it back must
    // still give an equal profile.
    EXPECT_EQ(out["guestExpiresAt"], "2026-12-31T09:00:00.000Z");
    EXPECT_EQ(out["dndStart"], "22:00");
    EXPECT_EQ(UserProfile::fromJson(out), p);
    // An expiry that cannot be read is treated as no expiry, unlike the wrong types in Person,
    // which throw: neither a text that is no date nor a number stops the profile from being read.
    for (const char* v : {R"("soon")", "17"}) {
        auto j = Json::parse(R"({"id":"g","employeeNo":"1","name":"n"})");
        j["guestExpiresAt"] = Json::parse(v);
        EXPECT_FALSE(UserProfile::fromJson(j).guestExpiresAt) << v;
    }
}

TEST(SharedHelpers, AppendTitleToName) {
    // The third argument beats the second if something is left of it after trimming: two spaces
    // leave 대리 in place, while " 팀장 " replaces it and loses its spaces.
    EXPECT_EQ(appendTitleToName("김민준", QStringLiteral("대리"), QStringLiteral("  ")), QStringLiteral("김민준 대리"));
    EXPECT_EQ(appendTitleToName("김민준", QStringLiteral("대리"), QStringLiteral(" 팀장 ")), QStringLiteral("김민준 팀장"));
    EXPECT_EQ(appendTitleToName("김민준", std::nullopt, QStringLiteral("")), QStringLiteral("김민준"));
}

TEST(SharedHelpers, ReadJsonList) {
    auto reader = [](const Json& j) { return json::requireString(j, "id"); };
    // A JSON null and a null pointer both count as an empty list, so a caller need not tell a null
    // value from an absent one.
    const Json null = nullptr;
    EXPECT_TRUE(readJsonList<QString>(&null, reader).empty());
    EXPECT_TRUE(readJsonList<QString>(nullptr, reader).empty());
    const Json one = Json::parse(R"([{"id":"a"}])");
    EXPECT_EQ(readJsonList<QString>(&one, reader), std::vector<QString>{QStringLiteral("a")});
    // Leniency ends there: an object in place of the list fails, and one bad item fails the whole
    // list instead of being skipped.
    const Json notList = Json::parse(R"({"id":"a"})"), badItem = Json::parse(R"([1])");
    EXPECT_THROW(readJsonList<QString>(&notList, reader), FormatError);
    EXPECT_THROW(readJsonList<QString>(&badItem, reader), FormatError);
}

TEST(SharedHelpers, IntranetSiteOutcome) {
    // Counts only the calls of the opener that succeeds. It stays 0 through the three refused
    // addresses, which shows that plain http, empty and unset ones are turned away before any
    // opener is called.
    int opened = 0;
    LinkOpener yes = [&](const QUrl&) { ++opened; return true; };
    LinkOpener no = [](const QUrl&) { return false; };
    EXPECT_EQ(intranetSiteOutcome(QStringLiteral("http://intra.example"), yes), kIntranetNotSet);
    EXPECT_EQ(intranetSiteOutcome(QStringLiteral(""), yes), kIntranetNotSet);
    EXPECT_EQ(intranetSiteOutcome(std::nullopt, yes), kIntranetNotSet);
    EXPECT_EQ(opened, 0);
    // No value means the link was opened; the other outcomes are reasons to tell the user.
    EXPECT_EQ(intranetSiteOutcome(QStringLiteral("https://intra.example/"), yes), std::nullopt);
    EXPECT_EQ(intranetSiteOutcome(QStringLiteral("https://intra.example/"), no), kIntranetOpenFailed);
    EXPECT_EQ(opened, 1);
}

TEST(SharedHelpers, OnlyWebAndMailLinksOpen) {
    EXPECT_TRUE(isOpenableLink(QUrl("https://a.example/x")));
    EXPECT_TRUE(isOpenableLink(QUrl("mailto:a@b.example")));
    EXPECT_FALSE(isOpenableLink(QUrl("file:///etc/passwd")));
    EXPECT_FALSE(isOpenableLink(QUrl("javascript:alert(1)")));
}

TEST(StrictJson, NumbersRangeCheckedWithoutOverflow) {
    // a is 2^64 - 1, more than a signed 64-bit integer holds, so its range has to be checked
    // before it is narrowed. 1.5 is refused and not cut to 1, although 1 would be in range.
    const Json j = Json::parse(R"({"a":18446744073709551615,"b":-5,"c":1.5,"d":7})");
    EXPECT_EQ(json::asInt(j["a"], 0, INT64_MAX), std::nullopt);
    EXPECT_EQ(json::asInt(j["b"], 0, 10), std::nullopt);
    EXPECT_EQ(json::asInt(j["c"], 0, 10), std::nullopt);
    EXPECT_EQ(json::requireInt(j, "d", 0, 10), 7);
    // asInt answers a misfit with no value, requireInt with an exception.
    EXPECT_THROW(json::requireInt(j, "c"), FormatError);
}

TEST(StrictJson, TheWholeTextIsReadAndNestingIsBounded) {
    // Opens depth times, then closes depth times: nested(2, "[", "]") is "[[]]".
    const auto nested = [](int depth, const char* open, const char* close) {
        return QByteArray(open).repeated(depth) + QByteArray(close).repeated(depth);
    };
    struct Case {
        const char* name;
        QByteArray text;
        bool accepted;
    };
    // Texts with a NUL need their length, since a QByteArray made from a plain literal ends at the
    // first NUL. The limit lies between 512 and 513 levels. In the objects case the innermost
    // {"a":} is turned into {"a":0}, so that depth is the only reason to refuse it. The last text
    // holds an escaped quote before a brace: the string goes on there, and the brace must not
    // count.
    const std::vector<Case> cases = {
        {"NUL then garbage", QByteArray("[1]\0garbage", 11), false},
        {"NUL at the end", QByteArray("{\"a\":1}\0", 8), false},
        {"NUL inside a string", QByteArray("[\"a\0b\"]", 7), false},
        {"trailing garbage", "[1] x", false},
        {"trailing white space", "[1] \n", true},
        {"512 arrays", nested(512, "[", "]"), true},
        {"513 arrays", nested(513, "[", "]"), false},
        {"513 objects", nested(513, "{\"a\":", "}").replace("{\"a\":}", "{\"a\":0}"), false},
        {"60000 arrays", nested(60000, "[", "]"), false},
        {"brackets inside strings do not count", "[\"" + QByteArray("[").repeated(600) + "\\\"{\"]", true},
    };
    for (const Case& c : cases) {
        if (c.accepted) EXPECT_NO_THROW(json::parse(c.text)) << c.name;
        else EXPECT_THROW(json::parse(c.text), FormatError) << c.name;
    }
}

TEST(StrictJson, ObjectsKeepTheirKeyOrderAndRefuseARepeatedKey) {
    // keys(0, 2) gives "k0":0,"k1":1, with a comma at the end, so a further key has to follow it.
    const auto keys = [](int from, int to) {
        QByteArray text;
        for (int i = from; i < to; ++i) text += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
        return text;
    };
    struct Case {
        const char* name;
        QByteArray text;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"a repeated key", R"({"a":1,"a":2})", false},
        {"a repeated empty key", R"({"":1,"b":2,"":3})", false},
        {"the same key once escaped", R"({"a":1,"\u0061":2})", false},
        {"a repeat inside a nested object", R"({"x":{"a":1,"b":{},"a":[]}})", false},
        {"a repeat among many keys", "{" + keys(0, 40) + "\"k3\":0}", false},
        {"a repeat of a key read after the index", "{" + keys(0, 40) + "\"k39\":0}", false},
        {"a repeat after a nested object closed", R"({"a":{"b":1},"b":2,"a":3})", false},
        {"one key in sibling objects", R"([{"a":1},{"a":2}])", true},
        {"one key at two depths", R"({"a":{"a":{"a":1}}})", true},
        {"keys differing in case", R"({"a":1,"A":2})", true},
        {"many keys holding nested values", "{" + keys(0, 50) + R"("n":{"k1":[1,{"k1":2}],"k2":null},"z":"s"})", true},
        {"100000 keys", "{" + keys(0, 100'000) + "\"end\":true}", true},
        {"an empty object", "{}", true},
    };
    for (const Case& c : cases) {
        // Other syntax errors are FormatError as well, so the message is compared to show that the
        // text was refused for its repeated key.
        if (!c.accepted) {
            try {
                json::parse(c.text);
                // ADD_FAILURE records the miss and lets the remaining cases run, where FAIL would
                // leave the test.
                ADD_FAILURE() << c.name << ": read";
            } catch (const FormatError& e) {
                EXPECT_STREQ(e.what(), "bad JSON: duplicate key") << c.name;
            }
            continue;
        }
        // Every text here is compact: printed again, the value gives it back, keys in order.
        EXPECT_EQ(json::dump(json::parse(c.text)), c.text) << c.name;
    }
}
