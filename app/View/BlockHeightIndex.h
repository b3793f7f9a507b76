#pragma once

#include <cstddef>
#include <vector>

// The heights of a document's blocks and their running sums (a Fenwick tree): one block's new
// height moves every later block in O(log n); blocks coming or going rebuild it in O(n), but at
// the end, where each new block costs O(log n).
class BlockHeightIndex {
public:
    std::size_t size() const { return m_heights.size(); }
    double height(std::size_t block) const { return m_heights[block]; }
    void setHeight(std::size_t block, double height);
    // Blocks [first, first + removed) give way to blocks of these heights.
    void replace(std::size_t first, std::size_t removed, const std::vector<double> &heights);

    // The heights of the blocks before this one.
    double top(std::size_t block) const;
    double total() const { return top(m_heights.size()); }
    // The block at that distance from the top: the last one whose top is not below it;
    // 0 above the first block and the last one below the end. An empty index answers 0.
    std::size_t blockAt(double y) const;

private:
    void append(double height);
    void rebuild();

    std::vector<double> m_heights;
    // m_tree[i - 1] sums the heights of blocks [i - lowbit(i), i).
    std::vector<double> m_tree;
};
