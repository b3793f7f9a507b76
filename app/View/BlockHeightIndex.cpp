/*
 * Keeps plain heights beside a tree of partial sums, and each change must update both. Single
 * changes and appends touch only a few sums, while other insertions and removals rebuild the tree.
 * Block numbers count from 0 and tree positions from 1.
 */
#include "app/View/BlockHeightIndex.h"

#include <bit>

namespace {
// The lowest set bit: 12 (binary 1100) gives 4.
std::size_t lowBit(std::size_t i) {
    return i & (~i + 1);
}
}

void BlockHeightIndex::setHeight(std::size_t block, double height) {
    const double change = height - m_heights[block];
    if (change == 0)
        return;
    m_heights[block] = height;
    // Visits just the sums that include this block: for block 2 of 8, positions 3, 4 and 8.
    for (std::size_t i = block + 1; i <= m_tree.size(); i += lowBit(i))
        m_tree[i - 1] += change;
}

void BlockHeightIndex::replace(std::size_t first, std::size_t removed, const std::vector<double> &heights) {
    if (removed == heights.size()) {
        for (std::size_t i = 0; i < heights.size(); ++i)
            setHeight(first + i, heights[i]);
        return;
    }
    if (first + removed == m_heights.size()) {
        // At the end (a document filled part by part): the sums before `first` stay as they are.
        m_heights.resize(first);
        // Cutting is enough, since a sum never covers blocks after its own position.
        m_tree.resize(first);
        for (const double height : heights)
            append(height);
        return;
    }
    const auto at = m_heights.begin() + std::ptrdiff_t(first);
    m_heights.erase(at, at + std::ptrdiff_t(removed));
    m_heights.insert(m_heights.begin() + std::ptrdiff_t(first), heights.begin(), heights.end());
    rebuild();
}

void BlockHeightIndex::append(double height) {
    const std::size_t i = m_heights.size() + 1;
    // Its own height and those of the blocks [i - lowbit(i), i - 1), already summed.
    const double sum = height + top(i - 1) - top(i - lowBit(i));
    m_heights.push_back(height);
    m_tree.push_back(sum);
}

void BlockHeightIndex::rebuild() {
    m_tree = m_heights;
    // Ascending order means each sum is complete before it is added to its parent.
    for (std::size_t i = 1; i <= m_tree.size(); ++i) {
        const std::size_t parent = i + lowBit(i);
        if (parent <= m_tree.size())
            m_tree[parent - 1] += m_tree[i - 1];
    }
}

double BlockHeightIndex::top(std::size_t block) const {
    double sum = 0;
    for (std::size_t i = block; i > 0; i -= lowBit(i))
        sum += m_tree[i - 1];
    return sum;
}

std::size_t BlockHeightIndex::blockAt(double y) const {
    if (m_tree.empty())
        return 0;
    // Walks down the tree: `position` blocks lie wholly above y.
    std::size_t position = 0;
    double remaining = y;
    // Heights 10, 20, 30 and y = 30: step 2 takes the sum 30 and leaves 0, step 1 is refused, so
    // the answer is block 2.
    for (std::size_t step = std::bit_floor(m_tree.size()); step > 0; step >>= 1) {
        const std::size_t next = position + step;
        if (next <= m_tree.size() && m_tree[next - 1] <= remaining) {
            position = next;
            remaining -= m_tree[next - 1];
        }
    }
    return position < m_heights.size() ? position : m_heights.size() - 1;
}
