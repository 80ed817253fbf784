// The blocks and posting lists a build gives, against a plain model of them worked out from the
// files' bytes, whether the lists are appended on a thread of their own or on the build's.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "search/index/IndexBuilder.h"
#include "search/index/PostingList.h"
#include "search/index/TreeIndex.h"
#include "search/index/Trigram.h"
#include "tests/support/TempTree.h"

namespace {

using trovex::index::build_index;
using trovex::index::BuildOptions;
using trovex::index::decode_postings;
using trovex::index::kBlockBytes;
using trovex::index::TreeIndex;

// What one build gave: a null index means it ended without one, and why_not then holds the reason
// the tests print or compare.
struct Built {
    std::unique_ptr<TreeIndex> index;
    std::string why_not;
};

// The flag is a local that build_index only reads through the call, so passing running as false
// hands over a flag already cleared and the stop does not depend on timing. The default cap is 1
// GiB.
Built build(const std::string& root, bool own_thread, bool running = true,
            uint64_t memory_cap = uint64_t{1} << 30)
{
    BuildOptions options;
    options.root = root;
    options.append_on_own_thread = own_thread;
    options.memory_cap = memory_cap;
    std::atomic<bool> go{running};
    Built built;
    built.index = build_index(options, go, &built.why_not);
    return built;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The model: a block ends at the first line end at or past kBlockBytes bytes into it, and holds
// the folded trigrams of its own bytes only.
struct Model {
    // A block's place here is its number in the posting lists, counted on across files.
    std::vector<trovex::index::IndexedBlock> blocks;
    std::map<uint32_t, std::vector<uint32_t>> postings;

    // Call it in order of file number, since block numbers follow from the blocks already added.
    // An empty file adds no block.
    void AddFile(uint32_t file, const std::string& text)
    {
        size_t begin = 0;
        int64_t line = 1;
        while (begin < text.size()) {
            // The search starts at the block's last required byte: a line end at begin +
            // kBlockBytes - 1 gives a block of exactly kBlockBytes. With no line end from there
            // on, or fewer bytes left, the block takes the rest of the file.
            size_t end = text.find('\n', begin + kBlockBytes - 1);
            end = end == std::string::npos ? text.size() : end + 1;
            const auto block = static_cast<uint32_t>(blocks.size());
            blocks.push_back({file, begin, line});
            std::vector<uint32_t> keys;
            trovex::index::append_trigrams(std::string_view(text).substr(begin, end - begin),
                                           &keys);
            // The set lists a block once per trigram however often it repeats, and as blocks are
            // numbered upwards each list comes out ascending.
            for (uint32_t key : std::set<uint32_t>(keys.begin(), keys.end()))
                postings[key].push_back(block);
            // Counted after the block is recorded, so that first_line is the line of its first
            // byte.
            for (size_t at = begin; at < end; ++at)
                line += text[at] == '\n' ? 1 : 0;
            begin = end;
        }
    }
};

// Text of few letters, both cases, so that trigrams repeat within a block and across blocks
// (some in nearly every block, which the bitmap form encodes), lines of many lengths.
std::string random_text(std::mt19937& random, size_t size)
{
    static const char kLetters[] = "abAB \n";
    std::string text;
    while (text.size() < size) {
        // The run may carry the text past the size asked for, so size is a minimum.
        if (random() % 40000 == 0)
            text.append(kBlockBytes + random() % 100, 'x');  // a line longer than a block
        else
            text += kLetters[random() % 6];
    }
    return text;
}

class IndexBuilderTest : public testing::Test {
  protected:
    void SetUp() override
    {
        // A fixed seed gives the same tree on every run.
        std::mt19937 random(7);
        // Sizes below 3 hold no trigram yet, from 1 byte up, still make a block; those around
        // kBlockBytes try the cut itself.
        const size_t sizes[] = {0,
                                1,
                                2,
                                3,
                                100,
                                kBlockBytes - 1,
                                kBlockBytes,
                                kBlockBytes + 1,
                                5 * kBlockBytes + 17,
                                40 * kBlockBytes};
        int n = 0;
        for (size_t size : sizes)
            tree_.file("f" + std::to_string(n++) + ".txt", random_text(random, size));
        tree_.file("long.txt", "ab\n" + std::string(3 * kBlockBytes, 'x') + "\nAb");
        for (int i = 0; i < 30; ++i)
            tree_.file("many/m" + std::to_string(i), random_text(random, random() % 3000));
    }

    // File numbers are taken from the index's own list, so the model needs no knowledge of the
    // order the walk found them in.
    Model Expected(const TreeIndex& index)
    {
        Model model;
        for (uint32_t i = 0; i < index.files.size(); ++i)
            model.AddFile(i, read_file(tree_.path(index.files[i].path)));
        return model;
    }

    TempTree tree_;
};

TEST_F(IndexBuilderTest, GivesTheBlocksAndPostingsOfThePlainModelOnEitherThreading)
{
    const Built own = build(tree_.root(), true);
    const Built inline_ = build(tree_.root(), false);
    ASSERT_TRUE(own.index) << own.why_not;
    ASSERT_TRUE(inline_.index) << inline_.why_not;
    const Model model = Expected(*own.index);
    for (const TreeIndex* index : {own.index.get(), inline_.index.get()}) {
        ASSERT_EQ(index->blocks.size(), model.blocks.size());
        for (size_t i = 0; i < model.blocks.size(); ++i) {
            EXPECT_EQ(index->blocks[i].file, model.blocks[i].file) << "block " << i;
            EXPECT_EQ(index->blocks[i].offset, model.blocks[i].offset) << "block " << i;
            EXPECT_EQ(index->blocks[i].first_line, model.blocks[i].first_line) << "block " << i;
        }
        // With as many trigrams as the model and each of the model's lists matched below, the
        // index has no room for an extra one.
        ASSERT_EQ(index->trigrams.size(), model.postings.size());
        for (const auto& [key, blocks] : model.postings)
            EXPECT_EQ(decode_postings(index->PostingsOf(key)), blocks) << "trigram " << key;
    }
    // Beyond decoding alike, the stored arrays must be equal, so threading may not affect the
    // encoding.
    EXPECT_EQ(own.index->trigrams, inline_.index->trigrams);
    EXPECT_EQ(own.index->offsets, inline_.index->offsets);
    EXPECT_EQ(own.index->postings, inline_.index->postings);
}

TEST_F(IndexBuilderTest, AStoppedOrTooLargeBuildEndsWithoutAnIndex)
{
    struct Case {
        bool running;
        uint64_t memory_cap;
        const char* why_not;
    };
    // The reasons are compared word for word. The second case lowers the cap to 1 MiB with the
    // flag left set, so that only the cap can end the build.
    const Case cases[] = {
        {false, uint64_t{1} << 30, "stopped"},
        {true, 1 << 20, "the tree takes more than the index's memory cap"},
    };
    for (const Case& c : cases) {
        for (bool own_thread : {true, false}) {
            const Built built = build(tree_.root(), own_thread, c.running, c.memory_cap);
            EXPECT_FALSE(built.index);
            EXPECT_EQ(built.why_not, c.why_not) << "own thread " << own_thread;
        }
    }
}

}  // namespace
