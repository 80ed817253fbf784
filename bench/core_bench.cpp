// Throughput of the matching core on source-like text: LiteralFinder::find and
// LiteralSearcher beside glibc memmem, LiteralSearcher reading through the source that skips binary
// files, and the newline count that runs between hits. The
// matcher and the count run once per kernel level (0 scalar, 1 SSE2, 2 AVX2).
//
// The text is the first 8 MiB of the headers under /usr/include in path order (the same
// bytes on every run of one machine), or generated code-like lines where those are absent.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "search/match/HitSink.h"
#include "search/match/LineScan.h"
#include "search/match/LiteralFinder.h"
#include "search/match/LiteralSearcher.h"
#include "search/source/MemorySource.h"
#include "search/source/TextFileSource.h"

using namespace trovex::source;
using namespace trovex::match;

namespace {

constexpr size_t kCorpusSize = 8u << 20;

std::string GeneratedCorpus()
{
    static constexpr std::string_view kWords[] = {
        "int",      "return", "struct", "const", "char",  "*",      "=",    "(",
        ")",        ";",      "{",      "}",     "if",    "static", "void", "size_t",
        "buffer",   "length", "count",  "next",  "->",    "0",      "1",    "#define",
        "unsigned", "for",    "while",  "node",  "value", "result", "//",   "the"};
    std::mt19937 rng(1);
    std::string text;
    while (text.size() < kCorpusSize) {
        text.append(std::string(4 * (rng() % 4), ' '));
        for (size_t words = 1 + rng() % 12; words > 0; --words) {
            text.append(kWords[rng() % std::size(kWords)]);
            text.push_back(' ');
        }
        text.back() = '\n';
    }
    return text;
}

std::string LoadCorpus()
{
    std::vector<std::filesystem::path> headers;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator("/usr/include", error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file(error) && it->path().extension() == ".h") {
            headers.push_back(it->path());
        }
    }
    std::sort(headers.begin(), headers.end());
    std::string text;
    for (const auto& path : headers) {
        std::ifstream in(path, std::ios::binary);
        text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (text.size() >= kCorpusSize) {
            text.resize(kCorpusSize);
            return text;
        }
    }
    return text.size() >= kCorpusSize / 4 ? text : GeneratedCorpus();
}

const std::string& Corpus()
{
    static const std::string corpus = LoadCorpus();
    return corpus;
}

// Arg 0: which needle. A rare one, and one made of common bytes that starts with the
// most common byte of all.
std::string_view NeedleFor(int64_t which)
{
    return which == 0 ? std::string_view("sigaltstack") : std::string_view(" = nullptr");
}

void SetLabel(benchmark::State& state, std::string_view needle, size_t hits)
{
    state.SetLabel("'" + std::string(needle) + "' hits=" + std::to_string(hits));
}

// The kernel level a benchmark's argument names (0 scalar, 1 SSE2, 2 AVX2); false, with
// the run skipped, when the machine has no such kernels.
bool LevelOf(benchmark::State& state, int64_t arg, SimdLevel* level)
{
    *level = static_cast<SimdLevel>(arg);
    if (!SimdLevelSupported(*level)) {
        state.SkipWithError("no kernels of this level on this machine");
        return false;
    }
    return true;
}

void BM_LiteralMatcherFind(benchmark::State& state)
{
    const std::string& text = Corpus();
    const std::string_view needle = NeedleFor(state.range(0));
    LiteralFinder matcher(needle, state.range(1) != 0);
    SimdLevel level;
    if (!LevelOf(state, state.range(2), &level)) {
        return;
    }
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (size_t at = 0;;) {
            size_t found = matcher.find(text.data() + at, text.size() - at, level);
            if (found == LiteralFinder::npos) {
                break;
            }
            ++hits;
            at += found + needle.size();
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    SetLabel(state, needle, hits);
}
BENCHMARK(BM_LiteralMatcherFind)
    ->ArgNames({"needle", "icase", "level"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1, 2}});

void BM_Memmem(benchmark::State& state)
{
    const std::string& text = Corpus();
    const std::string_view needle = NeedleFor(state.range(0));
    size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const char* at = text.data();;) {
            const char* end = text.data() + text.size();
            const void* found =
                memmem(at, static_cast<size_t>(end - at), needle.data(), needle.size());
            if (found == nullptr) {
                break;
            }
            ++hits;
            at = static_cast<const char*>(found) + needle.size();
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    SetLabel(state, needle, hits);
}
BENCHMARK(BM_Memmem)->ArgNames({"needle"})->Arg(0)->Arg(1);

class CountingSink : public HitSink {
  public:
    void OnHit(const TextHit& hit) override
    {
        ++hits;
        benchmark::DoNotOptimize(hit.text.data());
    }
    size_t hits = 0;
};

// Arg 0 as above plus 2: a needle with a few hundred hits; arg 1: ignore case.
void BM_LiteralSearcher(benchmark::State& state)
{
    const std::string& text = Corpus();
    const std::string_view needle =
        state.range(0) == 2 ? std::string_view("mutex") : NeedleFor(state.range(0));
    LiteralSearcher searcher(needle, state.range(1) != 0);
    size_t hits = 0;
    for (auto _ : state) {
        MemorySource source(text);
        CountingSink sink;
        searcher.Search(source, sink);
        hits = sink.hits;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    SetLabel(state, needle, hits);
}
BENCHMARK(BM_LiteralSearcher)->ArgNames({"needle", "icase"})->ArgsProduct({{0, 1, 2}, {0, 1}});

// The corpus as UTF-16LE after its byte-order mark (each byte taken as a code unit).
const std::string& Utf16Corpus()
{
    static const std::string corpus = [] {
        std::string bytes = "\xFF\xFE";
        for (char c : Corpus()) {
            bytes += c;
            bytes += '\0';
        }
        return bytes;
    }();
    return corpus;
}

// What skipping binary files costs the searcher: the NUL check on every block of a plain file
// (arg 0), or decoding a UTF-16 one besides (arg 1); compare with BM_LiteralSearcher/2/0.
void BM_TextFileSource(benchmark::State& state)
{
    const std::string& text = state.range(0) == 0 ? Corpus() : Utf16Corpus();
    const std::string_view needle = "mutex";
    LiteralSearcher searcher(needle, false);
    size_t hits = 0;
    for (auto _ : state) {
        MemorySource raw(text);
        TextFileSource source(raw, true);
        CountingSink sink;
        searcher.Search(source, sink);
        hits = sink.hits;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    SetLabel(state, needle, hits);
}
BENCHMARK(BM_TextFileSource)->ArgNames({"utf16"})->DenseRange(0, 1);

void BM_CountNewlines(benchmark::State& state)
{
    const std::string& text = Corpus();
    SimdLevel level;
    if (!LevelOf(state, state.range(0), &level)) {
        return;
    }
    size_t lines = 0;
    for (auto _ : state) {
        lines = line_scan::CountNewlines(text.data(), text.size(), level);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetLabel("lines=" + std::to_string(lines));
}
BENCHMARK(BM_CountNewlines)->ArgNames({"level"})->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
