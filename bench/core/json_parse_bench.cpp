// Reading one JSON object of many keys (answers, frames and the preferences file all go through
// json::parse): the time should grow with the keys, not with their square. 100,000 keys are
// about 1.5 MB of text.

#include <benchmark/benchmark.h>

#include "core/json.h"

using namespace kesto;

namespace {

QByteArray objectOfKeys(int keys) {
    QByteArray text = "{";
    for (int i = 0; i < keys; ++i) {
        if (i) text += ',';
        text += "\"key" + QByteArray::number(i) + "\":" + QByteArray::number(i * 7);
    }
    text += '}';
    return text;
}

void BM_ParseObjectOfKeys(benchmark::State& state) {
    const QByteArray text = objectOfKeys(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(json::parse(text));
    state.SetBytesProcessed(state.iterations() * text.size());
    state.counters["keys"] = double(state.range(0));
}
BENCHMARK(BM_ParseObjectOfKeys)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Many small objects, the common shape of a message page: the index must not cost them.
void BM_ParseArrayOfSmallObjects(benchmark::State& state) {
    QByteArray text = "[";
    for (int i = 0; i < 20'000; ++i) {
        if (i) text += ',';
        text += R"({"id":")" + QByteArray::number(i) + R"(","roomId":"r1","senderId":"u001","body":"hello","seq":)" +
                QByteArray::number(i) + "}";
    }
    text += ']';
    for (auto _ : state) benchmark::DoNotOptimize(json::parse(text));
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ParseArrayOfSmallObjects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
