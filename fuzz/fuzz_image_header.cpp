// The picture header sniffer: any bytes give none or a size of two non-negative numbers, and
// a size found for some bytes is found again when more bytes follow them.

#include "link/image_sniff.h"
#include "fuzz_support.h"

using namespace kesto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<ImageSize> found = sniffImageHeader(bytes);
    if (!found) return 0;
    fuzz::require(found->height >= 0 && found->width >= 0, "non-negative size");
    fuzz::require(found->height <= 4294967295LL && found->width <= 4294967295LL, "size within its field");
    fuzz::require(sniffImageHeader(bytes + QByteArray(64, '\xFF')) == found, "more bytes change nothing");
    return 0;
}
