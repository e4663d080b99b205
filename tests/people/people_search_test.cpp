// The people search's reply rules against the dev server: an empty list is no people, and a
// person without one of the keys every person has fails the whole search.

#include "core/api_client.h"
#include "people/people_search.h"
#include "store/session_fixture.h"

namespace kesto::test {
namespace {

const QString kUsers = QStringLiteral("/api/users");

class PeopleSearchTest : public SessionTest {
protected:
    std::vector<Person> search(const QString& query) {
        UserApi users(session()->chatApi->clientPtr());
        return test::await(users.searchUsers(query));
    }
    void answer(const char* body) { server.injectFault(kUsers, dev::Fault{.status = 200, .body = body, .times = 1}); }
    void start() {
        makeContainer();
        seedTokens(QStringLiteral("u001"));
        signIn(QStringLiteral("u001"));
        ASSERT_TRUE(waitFor([&] { return session() != nullptr; }));
    }
};

TEST_F(PeopleSearchTest, AnEmptyListIsNoPeople) {
    start();
    answer("[]");
    EXPECT_TRUE(search(QStringLiteral("김")).empty());
    EXPECT_TRUE(search(QStringLiteral("아무도없는이름")).empty());  // the server's own empty answer
    ASSERT_EQ(server.requestCount(kUsers), 2);
    const dev::RecordedRequest* last = server.lastRequestTo(kUsers);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->query, QStringLiteral("q=%EC%95%84%EB%AC%B4%EB%8F%84%EC%97%86%EB%8A%94%EC%9D%B4%EB%A6%84"));
}

TEST_F(PeopleSearchTest, APersonWithoutARequiredKeyFailsTheWholeSearch) {
    start();
    const char* replies[] = {
        R"([{"id": "u002", "employeeNo": "1002", "name": "이서연"}, {"employeeNo": "1003", "name": "박지훈"}])",
        R"([{"id": "u002", "employeeNo": "1002", "name": "이서연"}, {"id": "u003", "name": "박지훈"}])",
        R"([{"id": "u002", "employeeNo": "1002", "name": "이서연"}, {"id": "u003", "employeeNo": "1003"}])",
        R"([{"id": "u003", "employeeNo": "1003", "name": null}])",
        R"({"items": [{"id": "u002", "employeeNo": "1002", "name": "이서연"}]})",  // not a list at all
        R"(["u002"])",
    };
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        answer(reply);
        EXPECT_THROW(search(QStringLiteral("박")), FormatError);
    }
    answer(R"([{"id": "u002", "employeeNo": "1002", "name": "이서연"}, {"id": "u003", "employeeNo": "1003", "name": "박지훈"}])");
    const std::vector<Person> both = search(QStringLiteral("박"));
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].id, QStringLiteral("u002"));  // in the reply's order
    EXPECT_EQ(both[1].id, QStringLiteral("u003"));
}

}  // namespace
}  // namespace kesto::test
