// The organisation tree's reader and queries, the favourites' list rules and the profile's
// derived texts, actions and cooperator messages: pure rules, in tables.

#include <gtest/gtest.h>

#include "core/errors.h"
#include "people/favorites.h"
#include "people/org_tree.h"
#include "people/profile_rules.h"
#include "people/screens/org_tree_view.h"

namespace kesto {
namespace {

// The employee number repeats the id, and people are offline unless a test says otherwise. A
// department of nullopt and an empty one are different inputs, and several rules below treat them
// differently.
Person person(const char* id, const char* name, std::optional<QString> dept = std::nullopt, const char* presence = "offline") {
    Person p;
    p.id = QString::fromUtf8(id);
    p.employeeNo = p.id;
    p.name = QString::fromUtf8(name);
    p.departmentName = std::move(dept);
    p.presence = QString::fromUtf8(presence);
    return p;
}

// The parameters put members before children, but the OrgUnit takes its children first, so the two
// are swapped in the braces. Keep that order when adding a field.
OrgUnit unit(const char* id, const char* name, std::vector<Person> members, std::vector<OrgUnit> children = {}) {
    return {QString::fromUtf8(id), QString::fromUtf8(name), std::move(children), std::move(members)};
}

// 본사 > (개발팀: 김, 박) (영업팀: 박 again, 이 without a department name, 최 with an empty one)
OrgTree sampleTree() {
    // 박겸직 is listed in two units but carries 개발팀 as the department in both, which tests counting
    // once and searching by the person's own department. 연구소 has neither members nor children.
    return {unit("hq", "본사", {person("boss", "대표", QStringLiteral("본사"))},
                 {unit("dev", "개발팀", {person("kim", "김개발", QStringLiteral("개발팀"), "online"), person("park", "박겸직", QStringLiteral("개발팀"))}),
                  unit("sales", "영업팀", {person("park", "박겸직", QStringLiteral("개발팀")), person("lee", "이무소속"),
                                           person("choi", "최빈칸", QStringLiteral(""))})}),
            unit("lab", "연구소", {})};
}

QStringList ids(const std::vector<Person>& people) {
    QStringList out;
    for (const Person& p : people) out << p.id;
    return out;
}

TEST(OrgTreeReader, StrictUnitsAndOptionalLists) {
    // The first unit has null children and no members key, the second no children key: null and
    // missing both read as an empty list. The member without a presence is taken as offline.
    const OrgTree ok = readOrgTreeReply(json::parse(R"([{"id":"a","name":"가","children":null},{"id":"b","name":"나","members":[{"id":"u1","employeeNo":"1","name":"일"}]}])"));
    ASSERT_EQ(ok.size(), 2u);
    EXPECT_TRUE(ok[0].children.empty());
    EXPECT_TRUE(ok[0].members.empty());
    EXPECT_EQ(ok[1].members.front().presence, QStringLiteral("offline"));
    const char* refused[] = {
        R"({"id":"a","name":"가"})",                 // not a list
        R"([{"id":1,"name":"가"}])",                // id not a string
        R"([{"id":"a"}])",                          // no name
        R"([{"id":"a","name":"가","children":{}}])",  // children not a list
        R"([{"id":"a","name":"가","members":["u1"]}])",
        R"(["a"])",
        R"(null)",
    };
    // Units are read strictly: a number as id is refused here, while the notices turn one into
    // text.
    for (const char* body : refused) {
        SCOPED_TRACE(body);
        EXPECT_THROW(readOrgTreeReply(json::parse(body)), FormatError);
    }
}

TEST(OrgTreeQueries, SearchTakesEachPersonOnceAtTheFirstListing) {
    // In the search for "개발", 박겸직 is found by department alone. "영업" does not find him, although
    // he is also listed in 영업팀, because his own department name goes before the unit's. A blank
    // query finds nobody and not everybody.
    const OrgTree tree = sampleTree();
    struct Case {
        const char* query;
        QStringList expected;
    } cases[] = {
        {"박", {QStringLiteral("park")}},                          // listed twice, found once
        {"  개발 ", {QStringLiteral("kim"), QStringLiteral("park")}},  // trimmed; by department
        {"영업", {QStringLiteral("lee")}},  // no department name: the listing unit's; an empty one is kept (never matches)
        {"   ", {}},
        {"", {}},
        {"없는사람", {}},
        {"대표", {QStringLiteral("boss")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(ids(searchOrgMembers(tree, QString::fromUtf8(c.query))), c.expected);
    }
    // Position and title are searched, lower-cased.
    OrgTree ranks{unit("x", "X", {person("r", "R")})};
    ranks[0].members[0].position = QStringLiteral("Senior");
    // Both sides are lower-cased: "sEN" becomes "sen" and is found at the start of "senior".
    EXPECT_EQ(ids(searchOrgMembers(ranks, QStringLiteral("sEN"))), QStringList{QStringLiteral("r")});
}

TEST(OrgTreeQueries, PathsCountsAndLookups) {
    const OrgTree tree = sampleTree();
    // The path runs from the top unit down to the one asked for, joined by " > ". An unknown id
    // and a missing id both give nullopt, not an empty text.
    EXPECT_EQ(departmentPath(tree, QStringLiteral("sales")), QStringLiteral("본사 > 영업팀"));
    EXPECT_EQ(departmentPath(tree, QStringLiteral("hq")), QStringLiteral("본사"));
    EXPECT_EQ(departmentPath(tree, QStringLiteral("nowhere")), std::nullopt);
    EXPECT_EQ(departmentPath(tree, std::nullopt), std::nullopt);
    // One in 본사 itself, two in 개발팀 and three in 영업팀 make 6.
    EXPECT_EQ(countUnitMembers(tree[0]), 6);  // 박 counted once per listing
    EXPECT_EQ(countUnitMembers(tree[1]), 0);
    // The result points into the tree and is null when nothing is found. The assertion stops the
    // test before the next line would use a null pointer.
    ASSERT_NE(findOrgUnit(tree, QStringLiteral("dev")), nullptr);
    EXPECT_EQ(findOrgUnit(tree, QStringLiteral("dev"))->name, QStringLiteral("개발팀"));
    EXPECT_EQ(findOrgUnit(tree, std::nullopt), nullptr);
    QStringList order;
    // A unit comes before its children, and a whole branch before the next top unit, which is why
    // "lab" is last.
    for (const OrgUnit* u : flattenOrgUnits(tree)) order << u->id;
    EXPECT_EQ(order, (QStringList{"hq", "dev", "sales", "lab"}));
    EXPECT_EQ(findMemberPresence(tree, QStringLiteral("kim")), QStringLiteral("online"));
    EXPECT_EQ(findMemberPresence(tree, QStringLiteral("ghost")), std::nullopt);
}

TEST(OrgTreeQueries, DepartmentPresenceCountsPeopleOnceAndBusyAsOnline) {
    const OrgTree tree = sampleTree();
    // The expected pairs are people and those present. The six listings hold five people. With 박겸직
    // busy, he and 김개발 make two present; with 김개발 offline in the live map, nobody is. A state the
    // rules do not know, such as "on-a-trip", counts as present.
    struct Case {
        std::map<QString, QString> live;
        DepartmentPresence expected;
    } cases[] = {
        {{}, {6 - 1, 1}},                                                       // 박 once; 김 online in the tree
        {{{QStringLiteral("park"), QStringLiteral("busy")}}, {5, 2}},           // busy over the tree's offline
        {{{QStringLiteral("kim"), QStringLiteral("offline")}}, {5, 0}},         // the live map wins
        {{{QStringLiteral("lee"), QStringLiteral("on-a-trip")}}, {5, 2}},       // only "offline" is absent
    };
    for (const Case& c : cases) EXPECT_EQ(countDepartmentPresence(tree[0], c.live), c.expected);
}

TEST(OrgTreeRows, MembersBeforeSubUnitsAndCollapsedUnitsKeepTheirState) {
    const OrgTree tree = sampleTree();
    // The lambda reduces the rows to their keys, so one comparison covers both which rows are
    // shown and their order.
    auto keys = [&](const std::set<QString>& collapsed, bool wide = true) {
        OrgRowsContext c;
        c.wide = wide;
        c.myId = QStringLiteral("boss");
        QStringList out;
        for (const OrgRow& r : orgTreeRows(tree, collapsed, c)) out << r.objectKey;
        return out;
    };
    // "emp-park" appears twice, once for each unit listing him, so a row key alone does not
    // identify a single row in the tree.
    EXPECT_EQ(keys({}), (QStringList{"tree-dept-hq", "emp-boss", "tree-dept-dev", "emp-kim", "emp-park", "tree-dept-sales", "emp-park",
                                     "emp-lee", "emp-choi", "tree-dept-lab"}));
    // The child collapsed, then the parent; the parent expanded again shows the child still collapsed.
    EXPECT_EQ(keys({QStringLiteral("dev"), QStringLiteral("hq")}), (QStringList{"tree-dept-hq", "tree-dept-lab"}));
    // With only "dev" collapsed its own row stays and its two members go, while the units beside
    // it are untouched. The collapsed set is passed in and not changed, so "dev" keeps its state
    // while its parent is closed.
    EXPECT_EQ(keys({QStringLiteral("dev")}),
              (QStringList{"tree-dept-hq", "emp-boss", "tree-dept-dev", "tree-dept-sales", "emp-park", "emp-lee", "emp-choi", "tree-dept-lab"}));
    // Stars only on wide windows, never on my own row.
    OrgRowsContext narrow;
    narrow.wide = false;
    for (const OrgRow& r : orgTreeRows(tree, {}, narrow)) EXPECT_FALSE(r.starShown) << r.objectKey.toStdString();
    OrgRowsContext wide;
    wide.myId = QStringLiteral("boss");
    for (const OrgRow& r : orgTreeRows(tree, {}, wide))
        if (r.objectKey == QLatin1String("emp-boss")) { EXPECT_FALSE(r.starShown); }
}

TEST(FavoriteListRules, ToggledListsAndCooperatorGroups) {
    const std::vector<Person> list{person("a", "A"), person("b", "B")};
    // Adding someone already in the list does not make a second entry: the old one is taken out
    // and the person is put at the end.
    EXPECT_EQ(ids(toggledPersonList(list, person("a", "A"), true)), (QStringList{"b", "a"}));  // moves to the end
    EXPECT_EQ(ids(toggledPersonList(list, person("a", "A"), false)), QStringList{"b"});
    // Taking out someone who is not in the list leaves it as it was.
    EXPECT_EQ(ids(toggledPersonList(list, person("c", "C"), false)), (QStringList{"a", "b"}));
    // The groups keep the order in which their departments first appear, and the people their
    // order within a group. Persons 2 and 5, one without a department and one with an empty name,
    // share the group "부서 없음".
    const std::vector<CooperatorGroup> groups = groupCooperatorsByDepartment(
        {person("1", "일", QStringLiteral("영업팀")), person("2", "이"), person("3", "삼", QStringLiteral("개발팀")),
         person("4", "사", QStringLiteral("영업팀")), person("5", "오", QStringLiteral(""))});
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].department, QStringLiteral("영업팀"));
    EXPECT_EQ(ids(groups[0].people), (QStringList{"1", "4"}));
    EXPECT_EQ(groups[1].department, QStringLiteral("부서 없음"));
    EXPECT_EQ(ids(groups[1].people), (QStringList{"2", "5"}));
    // One list is null and the other missing, and both read as empty. A wrong element, or a list
    // in place of the object, fails the read.
    const FavoriteLists lists = FavoriteLists::fromJson(json::parse(R"({"people":null})"));
    EXPECT_TRUE(lists.people.empty() && lists.cooperators.empty());
    EXPECT_THROW(FavoriteLists::fromJson(json::parse(R"({"people":[1]})")), FormatError);
    EXPECT_THROW(FavoriteLists::fromJson(json::parse(R"([])")), FormatError);
}

// The department id is the one 영업팀 has in sampleTree, so its path can be found there. Only the
// three contact values vary between the cases.
UserProfile profile(std::optional<QString> ext, std::optional<QString> mobile, std::optional<QString> email) {
    UserProfile p;
    p.id = QStringLiteral("u9");
    p.employeeNo = QStringLiteral("9001");
    p.name = QStringLiteral("구연락");
    p.departmentName = QStringLiteral("영업팀");
    p.departmentId = QStringLiteral("sales");
    p.extension = std::move(ext);
    p.mobile = std::move(mobile);
    p.email = std::move(email);
    return p;
}

TEST(ProfileRules, FieldsAndTheNoContactLine) {
    using F = ProfileField;
    // The card does not ask for the extension. A person with nothing but an extension therefore
    // has a contact on the page and none on the card.
    const std::vector<F> page{F::employeeNo, F::department, F::extension, F::mobile, F::email};
    const std::vector<F> card{F::department, F::mobile, F::email};
    struct Case {
        const char* what;
        UserProfile profile;
        std::vector<F> fields;
        std::vector<F> shown;
        bool noContact;
    } cases[] = {
        {"all", profile(QStringLiteral("7001"), QStringLiteral("010"), QStringLiteral("a@b")), page,
         {F::employeeNo, F::department, F::extension, F::mobile, F::email}, false},
        {"none", profile(std::nullopt, std::nullopt, std::nullopt), page, {F::employeeNo, F::department}, true},
        {"none on the card", profile(std::nullopt, std::nullopt, std::nullopt), card, {F::department}, true},
        {"extension only, page", profile(QStringLiteral("7001"), std::nullopt, std::nullopt), page, {F::employeeNo, F::department, F::extension}, false},
        {"extension only, card", profile(QStringLiteral("7001"), std::nullopt, std::nullopt), card, {F::department}, true},
        {"blanks", profile(QStringLiteral("  "), QStringLiteral(" "), QStringLiteral("\t")), page, {F::employeeNo, F::department}, true},
        {"no contact field asked", profile(std::nullopt, std::nullopt, std::nullopt), {F::employeeNo}, {F::employeeNo}, false},
    };
    // noContact is true only if a contact field was asked for and none of them had a value. Asking
    // for the employee number alone leaves it false. Values of spaces or a tab count as missing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProfileFieldRows rows = profileFieldRows(c.profile, c.fields, QStringLiteral("본사 > 영업팀"));
        std::vector<F> shown;
        for (const ProfileFieldRow& r : rows.rows) shown.push_back(r.field);
        // The comparison includes the order: the rows follow the order of the fields asked for.
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(rows.noContact, c.noContact);
    }
    const UserProfile p = profile(QStringLiteral(" 7001 "), std::nullopt, std::nullopt);
    EXPECT_EQ(profileFieldRows(p, {F::extension}, std::nullopt).rows.front().value, QStringLiteral("7001"));  // trimmed
    // The department: the path in the tree, else the record's name.
    const OrgTree tree = sampleTree();
    EXPECT_EQ(profileDepartmentLabel(tree, p), QStringLiteral("본사 > 영업팀"));
    UserProfile elsewhere = p;
    // This id is not in the tree, so the label falls back to the name in the record. An empty
    // tree, as in the last check, does the same.
    elsewhere.departmentId = QStringLiteral("gone");
    EXPECT_EQ(profileDepartmentLabel(tree, elsewhere), QStringLiteral("영업팀"));
    EXPECT_EQ(profileDepartmentLabel({}, p), QStringLiteral("영업팀"));
}

TEST(ProfileRules, SubLineAndActions) {
    UserProfile p = profile(std::nullopt, QStringLiteral("010-1"), QStringLiteral("a@b"));
    p.position = QStringLiteral(" ");  // not trimmed: takes part
    p.title = QStringLiteral("");
    // The position of one space is kept and the empty title is dropped. The space joined to the
    // separator " · " gives the two spaces at the start.
    EXPECT_EQ(profileSubLine(p), QStringLiteral("  · 영업팀"));
    Person none;
    // A person with no parts at all gives nullopt, so the caller can leave the line out instead of
    // showing an empty one.
    EXPECT_EQ(profileSubLine(none), std::nullopt);
    auto keys = [](const std::vector<ProfileActionSpec>& actions) {
        QStringList out;
        for (const auto& a : actions) out << a.key;
        return out;
    };
    // The first argument says whether the profile is the user's own. If so, only editing and
    // presence are offered, even though this one has a mobile number and an address.
    EXPECT_EQ(keys(profileActions(true, p, PlatformKind::windows)), (QStringList{"profile-edit", "profile-presence"}));
    // The number is set here too, but the call is offered on Android only. There it stands before
    // the mail and does not go to the end.
    EXPECT_EQ(keys(profileActions(false, p, PlatformKind::windows)), (QStringList{"profile-chat", "profile-schedule", "profile-mail"}));
    EXPECT_EQ(keys(profileActions(false, p, PlatformKind::android)),
              (QStringList{"profile-chat", "profile-schedule", "profile-call", "profile-mail"}));
    // A number and an address made of spaces count as missing, so both actions disappear even on
    // Android.
    EXPECT_EQ(keys(profileActions(false, profile(std::nullopt, QStringLiteral(" "), QStringLiteral(" ")), PlatformKind::android)),
              (QStringList{"profile-chat", "profile-schedule"}));
    // The id is encoded as a single segment. A bare slash would lead to another path, and a bare
    // question mark would start the query.
    EXPECT_EQ(userProfilePath(QStringLiteral("a/b")), QStringLiteral("/api/users/a%2Fb"));
    EXPECT_EQ(userProfilePath(QStringLiteral("x?y")), QStringLiteral("/api/users/x%3Fy"));
}

TEST(ProfileRules, DepartmentStarAndItsMessages) {
    const OrgUnit sales = unit("sales", "영업팀", {person("me", "나"), person("a", "A"), person("b", "B")});
    // The user's own entry is left out. In this unit nobody else remains, so there is no star to
    // show.
    const DepartmentStar none = departmentStar(unit("solo", "혼자", {person("me", "나")}), QStringLiteral("me"), {});
    EXPECT_FALSE(none.shown);
    // The star is filled only when all the others in the unit are cooperators already. With A in
    // and B missing it stays empty, and pressing it has only B to add.
    const DepartmentStar some = departmentStar(sales, QStringLiteral("me"), {person("a", "A")});
    EXPECT_TRUE(some.shown);
    EXPECT_FALSE(some.starred);
    EXPECT_EQ(ids(some.targets), QStringList{"b"});  // only the missing one
    const DepartmentStar all = departmentStar(sales, QStringLiteral("me"), {person("a", "A"), person("b", "B")});
    EXPECT_TRUE(all.starred);
    // Once the star is filled the targets are all the others, since the next press takes them out
    // again.
    EXPECT_EQ(ids(all.targets), (QStringList{"a", "b"}));
    // The outcome holds how many were asked for, how many succeeded, how many failed and the
    // reason. Adding that fully succeeds gives no message, while a full removal does. Of 5 with 1
    // done, the text names the 1 and the 4 that failed. Without a reason the colon and the reason
    // are left out, as in the last case.
    struct Case {
        CooperatorToggleOutcome outcome;
        bool adding;
        std::optional<QString> expected;
    } cases[] = {
        {{1, 1, 0, {}}, true, std::nullopt},
        {{1, 0, 1, QStringLiteral("서버 오류")}, true, QStringLiteral("1명 중 0명을 협조 부서에 추가했어요. 1명은 추가하지 못했어요: 서버 오류. 별을 다시 누르면 빠진 사람만 다시 해요.")},
        {{5, 1, 4, QStringLiteral("너무 많아요")}, true, QStringLiteral("5명 중 1명을 협조 부서에 추가했어요. 4명은 추가하지 못했어요: 너무 많아요. 별을 다시 누르면 빠진 사람만 다시 해요.")},
        {{3, 3, 0, {}}, false, QStringLiteral("3명 중 3명을 협조 부서에서 뺐어요.")},
        {{2, 1, 1, {}}, false, QStringLiteral("2명 중 1명을 협조 부서에서 뺐어요. 1명은 빼지 못했어요. 별을 다시 누르면 남은 사람만 다시 해요.")},
    };
    for (const Case& c : cases) EXPECT_EQ(cooperatorToggleMessage(c.outcome, c.adding), c.expected);
}

}  // namespace
}  // namespace kesto
