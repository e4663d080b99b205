// The realtime link's frame reader and its field readers. A text that is not a frame gives
// none; a bad field is a FormatError; nothing else may happen.

#include <exception>

#include "core/chat_records.h"
#include "fuzz_support.h"
#include "store/realtime_frames.h"

using namespace kesto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const std::optional<ServerFrame> frame = parseServerFrame(text);
        if (!frame) return 0;
        fuzz::require(frame->data.is_object(), "frame data is an object");
        fuzz::require(!text.contains(QChar(0)), "a frame with a NUL byte was read");
        const Json& d = frame->data;
        // The readers the event handlers use, on every key the frames carry.
        for (const char* key : {"roomId", "userId", "messageId", "presence", "chosen", "seq", "unseen", "approvalsTodo",
                                "newNotices", "pinned", "message", "room", "user"}) {
            try { frameText(d, key); } catch (const FormatError&) {}
            try { frameOptionalText(d, key); } catch (const FormatError&) {}
            try { frameNumber(d, key); } catch (const FormatError&) {}
            try { frameOptionalNumber(d, key); } catch (const FormatError&) {}
            try { frameOptionalBool(d, key); } catch (const FormatError&) {}
            try { frameObject(d, key); } catch (const FormatError&) {}
        }
        try { ChatMessage::fromJson(frameObject(d, "message")); } catch (const FormatError&) {}
        try { RoomDetail::fromJson(frameObject(d, "room")); } catch (const FormatError&) {}
        try { UserProfile::fromJson(frameObject(d, "user")); } catch (const FormatError&) {}
        // A frame the client would send back with this data is one frame again.
        const auto again = parseServerFrame(clientFrameText(frame->type, d));
        fuzz::require(again && again->type == frame->type && again->data == d, "client frame reads back");
    } catch (const std::exception& e) {
        fuzz::unexpected(e.what());
    }
    return 0;
}
