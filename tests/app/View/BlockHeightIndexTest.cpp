/*
 * Runs 3000 random steps on a BlockHeightIndex and a plain vector side by side, and after each one
 * compares the size, the top of one block and the block found at one y.
 */
#include "app/View/BlockHeightIndex.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace {

// Random edits agree with plain sums over a plain list.
TEST(BlockHeightIndex, AgreesWithPlainSums) {
    // A fixed seed repeats the same steps in every run. The heights are whole numbers, so the sums
    // are exact and can be compared with ASSERT_EQ.
    std::mt19937 random(5);
    BlockHeightIndex index;
    std::vector<double> plain;
    for (int step = 0; step < 3000; ++step) {
        if (plain.empty() || random() % 4 == 0) {
            std::size_t at = plain.empty() ? 0 : random() % plain.size();
            std::size_t removed = plain.empty() ? 0 : std::min<std::size_t>(random() % 3, plain.size() - at);
            // Half of them at the end, as a document filled part by part changes.
            if (random() % 2 == 0) {
                removed = std::min<std::size_t>(random() % 3, plain.size());
                at = plain.size() - removed;
            }
            std::vector<double> added(random() % 6);
            for (double &height : added)
                height = double(random() % 40);
            index.replace(at, removed, added);
            plain.erase(plain.begin() + std::ptrdiff_t(at), plain.begin() + std::ptrdiff_t(at + removed));
            plain.insert(plain.begin() + std::ptrdiff_t(at), added.begin(), added.end());
        } else {
            const std::size_t at = random() % plain.size();
            const double height = double(random() % 40);
            index.setHeight(at, height);
            plain[at] = height;
        }
        ASSERT_EQ(index.size(), plain.size());
        if (plain.empty())
            continue;
        // May equal the size, where the top is the height of everything.
        const std::size_t probe = random() % (plain.size() + 1);
        ASSERT_EQ(index.top(probe), std::accumulate(plain.begin(), plain.begin() + std::ptrdiff_t(probe), 0.0)) << step;
        // Reaches from -5 to a little past the total, so positions above the first block and below
        // the last are tried too.
        const double y = double(random() % std::max(1, int(index.total() + 20))) - 5;
        std::size_t expected = 0;
        double top = 0;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            // The last block starting at or before y wins, even one that shares its top with
            // others: heights 10, 0, 5 have the tops 0, 10, 10, so y = 10 gives block 2. A
            // negative y leaves block 0.
            if (top <= y)
                expected = i;
            top += plain[i];
        }
        ASSERT_EQ(index.blockAt(y), expected) << "step " << step << " y " << y;
    }
}

} // namespace
