// The blocks that hold the hits of finished files ahead of the search thread: every hit comes
// back as it was packed, files scanned one after another share blocks, and a block goes back to
// the system once nothing in it is needed, beyond the few kept for reuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/walk/HitBlocks.h"
#include "search/walk/HitPacker.h"
#include "search/walk/WalkFolder.h"

using namespace trovex::walk;

namespace {

struct Seen {
    int64_t line_number;
    std::string text;
    size_t mark_offset;
    size_t mark_length = 0;
    bool operator==(const Seen&) const = default;
};

FileHits make_hits(const std::vector<Seen>& hits)
{
    FileHits file;
    for (const Seen& hit : hits)
        file.Add(hit.line_number, hit.text, hit.mark_offset, hit.mark_length);
    return file;
}

std::vector<Seen> unpack(const PackedHits& packed)
{
    std::vector<Seen> seen;
    packed.ForEach(
        [&](int64_t line_number, std::string_view text, size_t mark_offset, size_t mark_length) {
            seen.push_back({line_number, std::string(text), mark_offset, mark_length});
            return true;
        });
    return seen;
}

TEST(HitBlocksTest, EveryHitComesBackAsPackedAndSmallFilesShareABlock)
{
    // Texts around the records' alignment, an empty one, and one longer than a block holds.
    const std::vector<std::vector<Seen>> files = {
        {{1, "x", 0, 1}, {2, "1234567", 3, 4}, {3, "12345678", 7, 1}, {4, "123456789", 8, 1}},
        {{10, "", 0}},
        {{7, std::string(HitBlocks::kBlockSize + 3, 'L'), 70000, 65000},
         {8, "after the long one", 2, 16}},
        {{1LL << 40, "a line far into a huge file", 5}},
    };
    HitBlocks store;
    std::vector<PackedHits> packed;
    {
        HitPacker packer(store);
        for (const auto& file : files)
            packed.push_back(packer.Pack(make_hits(file)));
        EXPECT_TRUE(packer.Pack(FileHits()).empty());
    }
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(packed[i].count, files[i].size()) << "file " << i;
        EXPECT_EQ(unpack(packed[i]), files[i]) << "file " << i;
    }
    EXPECT_EQ(packed[0].block, packed[1].block);
    EXPECT_NE(packed[2].block, packed[1].block) << "too long for the block being filled";

    // A visit that says stop ends the walk.
    int visits = 0;
    packed[0].ForEach([&](int64_t, std::string_view, size_t, size_t) { return ++visits < 2; });
    EXPECT_EQ(visits, 2);

    // A moved-from value holds nothing, and the values outlive the packer.
    PackedHits moved = std::move(packed[0]);
    EXPECT_TRUE(packed[0].empty());
    EXPECT_EQ(unpack(moved), files[0]);
}

TEST(HitBlocksTest, BlocksGoBackToTheSystemOnceTheirFilesAreHandedOn)
{
    HitBlocks store;
    // Each file fills most of a block, so every one takes a block of its own.
    const std::string line(HitBlocks::kBlockSize / 2 + 1, 'h');
    constexpr size_t kFiles = HitBlocks::kMaxSpare * 3;
    std::vector<PackedHits> packed;
    {
        HitPacker packer(store);
        for (size_t i = 0; i < kFiles; ++i)
            packed.push_back(packer.Pack(make_hits({{static_cast<int64_t>(i), line, 0}})));
    }
    EXPECT_EQ(store.MappedBytes(), kFiles * HitBlocks::kBlockSize);

    // Handed on in order, as the search thread does: no more than the spare ones stay mapped.
    for (PackedHits& file : packed)
        file.Reset();
    EXPECT_EQ(store.MappedBytes(), HitBlocks::kMaxSpare * HitBlocks::kBlockSize);

    // Spare blocks are reused; a block of its own for a long file is unmapped when let go.
    HitPacker packer(store);
    PackedHits small = packer.Pack(make_hits({{1, "reused", 0}}));
    EXPECT_EQ(store.MappedBytes(), HitBlocks::kMaxSpare * HitBlocks::kBlockSize);
    PackedHits big = packer.Pack(make_hits({{2, std::string(3 * HitBlocks::kBlockSize, 'b'), 0}}));
    const size_t with_big = store.MappedBytes();
    EXPECT_GT(with_big, (HitBlocks::kMaxSpare + 3) * HitBlocks::kBlockSize);
    big.Reset();
    EXPECT_GT(store.MappedBytes(), with_big - 3 * HitBlocks::kBlockSize)
        << "the packer still fills it";
    // More than the page the long block was rounded up to has left: the packer moves on.
    PackedHits next = packer.Pack(make_hits({{3, std::string(HitBlocks::kBlockSize / 2, 'n'), 0}}));
    EXPECT_EQ(store.MappedBytes(), HitBlocks::kMaxSpare * HitBlocks::kBlockSize);
    EXPECT_EQ(unpack(small), (std::vector<Seen>{{1, "reused", 0}}));
}

}  // namespace
