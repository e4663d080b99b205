// The strict JSON reader and the records read from server bodies: a user, a room, a room list
// page, a message, a message page and the signed-in devices. Only FormatError may come out; a record that reads must
// read the same again from its own JSON.

#include <exception>

#include "core/chat_records.h"
#include "core/helpers.h"
#include "core/person.h"
#include "fuzz_support.h"
#include "session/device_info.h"

using namespace kesto;
using fuzz::attempt;

namespace {

template <class Record>
void roundTrip(const Record& record, const char* what) {
    fuzz::require(Record::fromJson(json::parse(json::dump(record.toJson()))) == record, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        Json value;
        try {
            value = json::parse(bytes);
        } catch (const FormatError&) {
            return 0;
        }
        // What was read prints and reads back as the same value.
        fuzz::require(json::parse(json::dump(value)) == value, "JSON dump and parse again");
        attempt([&] { roundTrip(Person::fromJson(value), "user round trip"); });
        attempt([&] { roundTrip(UserProfile::fromJson(value), "profile round trip"); });
        attempt([&] { RoomSummary::fromJson(value); });
        attempt([&] { RoomDetail::fromJson(value); });
        attempt([&] {
            json::requireObject(value, "room list");
            readJsonList<RoomSummary>(json::field(value, "items"), [](const Json& j) { return RoomSummary::fromJson(j); });
            json::optBool(value, "hasMore");
        });
        attempt([&] { ChatMessage::fromJson(value).previewText(); });
        attempt([&] { roundTrip(ChatFile::fromJson(value), "file round trip"); });
        attempt([&] { roundTrip(PinnedMessage::fromJson(value), "pinned message round trip"); });
        attempt([&] { MessagePage::fromJson(value); });
        attempt([&] { DeviceInfo::fromJson(value); });
        attempt([&] {
            const std::vector<DeviceInfo> devices = readDeviceList(&value);
            // One element that does not read fails the whole list, never a shorter one.
            if (value.is_array()) fuzz::require(devices.size() == value.size(), "device list keeps every element");
        });
    } catch (const std::exception& e) {
        fuzz::unexpected(e.what());
    }
    return 0;
}
