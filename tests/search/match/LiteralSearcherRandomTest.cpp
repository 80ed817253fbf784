// Differential test: LiteralSearcher against a plain reference over generated inputs in which
// partial matches, NULs, carriage returns and mixed case are frequent, read in pieces of
// every small size.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "search/match/LiteralSearcher.h"
#include "search/match/WordByte.h"
#include "tests/search/match/HitCollector.h"

using namespace trovex::match;

namespace {

using namespace std::string_view_literals;

char Fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c;
}

bool SameAt(std::string_view text, size_t at, std::string_view needle, bool ignore_case)
{
    for (size_t i = 0; i < needle.size(); ++i) {
        char a = text[at + i];
        char b = needle[i];
        if (ignore_case ? Fold(a) != Fold(b) : a != b) {
            return false;
        }
    }
    return true;
}

// A whole-word occurrence has no word byte just before or just after it within its line.
bool StandsAlone(std::string_view line, size_t at, size_t size)
{
    return (at == 0 || !IsAsciiWordByte(line[at - 1])) &&
           (at + size == line.size() || !IsAsciiWordByte(line[at + size]));
}

// Obviously correct: split into lines (a NUL is a byte like any other), scan left to right and
// skip past each occurrence.
std::vector<CollectedHit> Reference(std::string_view input, std::string_view needle,
                                    bool ignore_case, bool whole_word = false)
{
    std::vector<CollectedHit> hits;
    int64_t line_number = 0;
    size_t start = 0;
    while (start < input.size()) {
        ++line_number;
        size_t newline = input.find('\n', start);
        size_t end = newline == std::string_view::npos ? input.size() : newline;
        std::string_view line = input.substr(start, end - start);
        for (size_t at = 0; at + needle.size() <= line.size();) {
            if (SameAt(line, at, needle, ignore_case) &&
                (!whole_word || StandsAlone(line, at, needle.size()))) {
                hits.push_back({line_number, std::string(line), at, at});
                at += needle.size();
            } else {
                ++at;
            }
        }
        start = end + 1;
    }
    return hits;
}

class Generator {
  public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

    std::string Input(size_t size)
    {
        // Mostly needle letters; line ends, NULs and carriage returns now and then.
        static constexpr std::string_view kBytes = "aaaabbbAAB\n\n\r\0 _-"sv;
        std::string s(size, ' ');
        for (char& c : s) {
            c = kBytes[Below(kBytes.size())];
        }
        return s;
    }

    std::string Needle()
    {
        static constexpr std::string_view kLetters = "aabAB";
        std::string s(1 + Below(4), ' ');
        for (char& c : s) {
            c = kLetters[Below(kLetters.size())];
        }
        return s;
    }

  private:
    std::mt19937 rng_;
};

TEST(LiteralSearcherRandomTest, MatchesTheReferenceInEverySplitOfTheStream)
{
    Generator gen(7);
    for (int round = 0; round < 10000; ++round) {
        const std::string input = gen.Input(gen.Below(300));
        const std::string needle = gen.Needle();
        const bool ignore_case = gen.Below(2) == 1;
        const bool whole_word = gen.Below(3) == 0;
        // Tiny blocks make occurrences and lines straddle reads; a tiny chunk size makes
        // the source itself return short reads.
        const size_t block_size =
            gen.Below(4) == 0 ? LiteralSearcher::kDefaultBlockSize : 1 + gen.Below(16);
        const size_t max_chunk = gen.Below(3) == 0 ? 0 : 1 + gen.Below(13);
        bool found = false;
        const std::vector<CollectedHit> hits =
            SearchText(input, needle, ignore_case, block_size, max_chunk, &found, whole_word);
        const std::vector<CollectedHit> expected =
            Reference(input, needle, ignore_case, whole_word);
        ASSERT_EQ(hits, expected) << "round " << round << " needle '" << needle << "' ignore_case "
                                  << ignore_case << " whole word " << whole_word << " block "
                                  << block_size << " chunk " << max_chunk;
        ASSERT_EQ(found, !expected.empty()) << "round " << round;
    }
}

// Inputs holding lines longer than a shown line: positions must match the reference and
// each excerpt must be a correctly placed, bounded piece of its line.
TEST(LiteralSearcherRandomTest, PlacesExcerptsOfLongLinesCorrectly)
{
    const size_t kMark = LiteralSearcher::kCutMark.size();
    Generator gen(11);
    for (int round = 0; round < 12; ++round) {
        // Sparse needle letters, so that the hits stay a few hundred per long line.
        std::string long_line(LiteralSearcher::kMaxShownLine - 2 + gen.Below(6000), 'c');
        for (size_t i = 0; i < 400; ++i) {
            long_line[gen.Below(long_line.size())] = "aAbB"[gen.Below(4)];
        }
        for (size_t i = 0; i < 20; ++i) {
            long_line.replace(gen.Below(long_line.size() - 8), 8, "abABaabb");
        }
        const std::string input = gen.Input(200) + "\n" + long_line + "\n" + gen.Input(200);
        const std::string needle = gen.Needle();
        const bool ignore_case = gen.Below(2) == 1;
        const size_t block_size = 512 + gen.Below(5000);
        const size_t max_chunk = gen.Below(2) == 0 ? 0 : 1 + gen.Below(3000);

        const std::vector<CollectedHit> hits =
            SearchText(input, needle, ignore_case, block_size, max_chunk);
        const std::vector<CollectedHit> expected = Reference(input, needle, ignore_case);
        ASSERT_EQ(hits.size(), expected.size()) << "round " << round;
        for (size_t i = 0; i < hits.size(); ++i) {
            const CollectedHit& got = hits[i];
            const CollectedHit& want = expected[i];
            ASSERT_EQ(got.line, want.line) << "round " << round << " hit " << i;
            ASSERT_EQ(got.column, want.column) << "round " << round << " hit " << i;
            if (want.text.size() <= LiteralSearcher::kMaxShownLine) {
                ASSERT_EQ(got, want) << "round " << round << " hit " << i;
                continue;
            }
            // The generated lines hold no '.', so a cut mark is recognisable.
            const std::string& line = want.text;
            const std::string_view shown = got.text;
            const bool cut_front = shown.substr(0, kMark) == LiteralSearcher::kCutMark;
            const bool cut_end = shown.size() >= kMark &&
                                 shown.substr(shown.size() - kMark) == LiteralSearcher::kCutMark;
            const size_t front = cut_front ? kMark : 0;
            const size_t body = shown.size() - front - (cut_end ? kMark : 0);
            ASSERT_GE(got.column + front, got.text_column);
            const size_t from = got.column + front - got.text_column;
            ASSERT_EQ(cut_front, from > 0) << "round " << round << " hit " << i;
            ASSERT_EQ(cut_end, from + body < line.size()) << "round " << round << " hit " << i;
            ASSERT_EQ(shown.substr(front, body), line.substr(from, body))
                << "round " << round << " hit " << i;
            ASSERT_LE(body, 2 * LiteralSearcher::kExcerptContext + needle.size());
        }
    }
}

}  // namespace
