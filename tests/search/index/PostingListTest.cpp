// Encoded posting lists in both forms: decoded as built, and filtering a running set of blocks
// as the intersection of the two would, for sparse lists (varint deltas) and dense ones (bitmaps).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include "search/index/PostingList.h"

namespace {

using trovex::index::decode_postings;
using trovex::index::keep_listed;
using trovex::index::PostingBuilder;

std::vector<uint32_t> random_blocks(std::mt19937& random, uint32_t total, double density)
{
    std::vector<uint32_t> blocks;
    std::bernoulli_distribution in(density);
    for (uint32_t block = 0; block < total; ++block) {
        if (in(random))
            blocks.push_back(block);
    }
    return blocks;
}

TEST(PostingListTest, DecodesAndFiltersAsTheSetsIntersect)
{
    std::mt19937 random(7);
    constexpr uint32_t kTotal = 5000;
    for (double density : {0.0005, 0.01, 0.3, 0.9}) {  // deltas, deltas, bitmap, bitmap
        for (int trial = 0; trial < 20; ++trial) {
            const std::vector<uint32_t> listed = random_blocks(random, kTotal, density);
            PostingBuilder builder;
            for (uint32_t block : listed) {
                builder.Add(block);
                builder.Add(block);  // seen twice in one block: kept once
            }
            std::string encoded;
            builder.AppendEncoded(kTotal, &encoded);
            EXPECT_EQ(encoded.size(), builder.EncodedSize(kTotal));
            EXPECT_EQ(decode_postings(encoded), listed) << density;
            std::vector<uint32_t> running = random_blocks(random, kTotal, 0.05);
            std::vector<uint32_t> both;
            std::set_intersection(running.begin(), running.end(), listed.begin(), listed.end(),
                                  std::back_inserter(both));
            keep_listed(encoded, &running);
            EXPECT_EQ(running, both) << density;
        }
    }
    std::vector<uint32_t> running = {1, 2, 3};
    keep_listed("", &running);  // damaged: nothing is kept
    EXPECT_TRUE(running.empty());
}

}  // namespace
