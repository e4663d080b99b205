// The people records read from server bodies: the organisation tree and the favourite lists,
// and the queries over a tree that reads; and the recent searches as the synced preferences
// hold them (any value), read back and recorded into. Only the readers' own errors may come out; a tree that
// reads is walked, searched and counted without fault, and its counts agree with each other.

#include <exception>

#include "core/errors.h"
#include "fuzz_support.h"
#include "people/people_records.h"
#include "people/recent_search_text.h"

using namespace kesto;
using fuzz::attempt;

namespace {

void checkTree(const OrgTree& tree) {
    const std::vector<const OrgUnit*> all = flattenOrgUnits(tree);
    std::size_t listings = 0;
    for (const OrgUnit* u : all) listings += u->members.size();
    std::size_t counted = 0;
    for (const OrgUnit& root : tree) {
        counted += std::size_t(countUnitMembers(root));
        const DepartmentPresence p = countDepartmentPresence(root, {});
        fuzz::require(p.online >= 0 && p.online <= p.total, "online is a part of the department");
    }
    fuzz::require(counted == listings, "the roots' counts are every listing");
    for (const OrgUnit* u : all) {
        fuzz::require(findOrgUnit(tree, u->id) != nullptr, "every unit is found by its id");
        fuzz::require(departmentPath(tree, u->id).has_value(), "every unit has a path");
        for (const Person& p : u->members) findMemberPresence(tree, p.id);
    }
    for (const OrgUnit* u : all) {
        const std::vector<Person> found = searchOrgMembers(tree, u->name.left(3));
        fuzz::require(found.size() <= listings, "a search finds each person once at most");
    }
}

// Every entry read is in its stored form, once, at most ten; recording one more keeps that.
void checkRecentSearches(const QStringList& list) {
    fuzz::require(list.size() <= kRecentSearchesMax, "at most ten recent searches");
    for (qsizetype i = 0; i < list.size(); ++i) {
        fuzz::require(normalizeSearchQuery(list[i]) == list[i], "a recent search is in its stored form");
        fuzz::require(list.indexOf(list[i]) == i, "a recent search is listed once");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        Json value;
        try {
            value = json::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        } catch (const FormatError&) {
            return 0;
        }
        attempt([&] { checkTree(readOrgTreeReply(value)); });
        attempt([&] {
            const QStringList recent = readRecentSearches(&value);
            checkRecentSearches(recent);
            if (value.is_array())
                for (const Json& item : value)
                    if (item.is_string()) checkRecentSearches(withRecentSearch(recent, QString::fromStdString(item.get<std::string>())));
        });
        attempt([&] {
            const FavoriteLists lists = FavoriteLists::fromJson(value);
            for (const Person& p : lists.people) fuzz::require(lists.containsPerson(p.id), "a listed person is contained");
            std::size_t grouped = 0;
            for (const CooperatorGroup& g : groupCooperatorsByDepartment(lists.cooperators)) grouped += g.people.size();
            fuzz::require(grouped == lists.cooperators.size(), "every cooperator is in one group");
        });
    } catch (const std::exception& e) {
        fuzz::unexpected(e.what());
    }
    return 0;
}
