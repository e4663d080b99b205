// The websocket client's reader of what a server sends: the upgrade answer, then its frames.
// The first byte cuts the input into reads of different sizes, so frames split anywhere.
// Nothing may throw or crash; a message is never over the limit, a text is UTF-8, the stream
// ends with one close or one fault and reads nothing after it, and the bytes kept for a frame
// still arriving stay bounded.

#include <QByteArray>
#include <exception>

#include "fuzz_support.h"
#include "link/web_socket_frames.h"

using namespace kesto;

namespace {

// Small enough that the limit is met with inputs of fuzzing size.
constexpr qint64 kLimit = 1000;
const QByteArray kKey = "dGhlIHNhbXBsZSBub25jZQ==";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const qsizetype step = qsizetype(data[0] % 64) + 1;
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    try {
        QByteArrayView frames = input;
        // Inputs that start as an HTTP answer go through the upgrade check first.
        if (input.startsWith("HTTP/")) {
            const UpgradeAnswer answer = checkUpgradeAnswer(input, kKey);
            if (answer.status != UpgradeAnswer::accepted) {
                fuzz::require(answer.status == UpgradeAnswer::needMore || !answer.failure.isEmpty(), "a refusal says why");
                fuzz::require(answer.status != UpgradeAnswer::needMore || input.size() < kMaxUpgradeResponse,
                              "an answer past the limit is refused");
                return 0;
            }
            fuzz::require(answer.headerBytes > 0 && answer.headerBytes <= input.size(), "the frames start inside the input");
            fuzz::require(answer.headerBytes <= kMaxUpgradeResponse, "the accepted headers are within the limit");
            frames = input.sliced(answer.headerBytes);
        }

        WebSocketStreamReader reader(kLimit);
        WebSocketStreamReader whole(kLimit);
        std::vector<WebSocketEvent> events;
        bool ended = false;
        for (qsizetype at = 0; at < frames.size(); at += step) {
            for (WebSocketEvent& e : reader.read(frames.sliced(at, std::min(step, frames.size() - at)))) {
                fuzz::require(!ended, "nothing is read after the close or a fault");
                switch (e.kind) {
                case WebSocketEvent::text:
                    fuzz::require(isValidUtf8(e.payload), "a text is UTF-8");
                    [[fallthrough]];
                case WebSocketEvent::binary:
                    fuzz::require(e.payload.size() <= kLimit, "a message is within the limit");
                    break;
                case WebSocketEvent::ping:
                case WebSocketEvent::pong:
                    fuzz::require(e.payload.size() <= 125, "a control frame holds 125 bytes");
                    break;
                case WebSocketEvent::close:
                    fuzz::require(e.code == websocket_close::noStatus || (e.code >= 1000 && e.code <= 4999), "a close code in range");
                    fuzz::require(isValidUtf8(e.payload), "a close reason is UTF-8");
                    ended = true;
                    break;
                case WebSocketEvent::fail:
                    fuzz::require(e.code == websocket_close::protocolError || e.code == websocket_close::badData ||
                                      e.code == websocket_close::tooBig,
                                  "a fault closes with 1002, 1007 or 1009");
                    ended = true;
                    break;
                }
                events.push_back(std::move(e));
            }
            fuzz::require(reader.buffered() <= kLimit + 14 + step, "what waits for a frame stays bounded");
        }
        fuzz::require(reader.finished() == ended, "the reader knows it ended");
        // Read at once, the same bytes give the same events.
        std::vector<WebSocketEvent> again = whole.read(frames);
        for (WebSocketEvent& e : events) e.why.clear();
        for (WebSocketEvent& e : again) e.why.clear();
        fuzz::require(again == events, "the cut of the reads does not matter");
    } catch (const std::exception& e) {
        fuzz::unexpected(e.what());
    }
    return 0;
}
