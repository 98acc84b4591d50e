#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace quillmet::storage {

// A list being edited by position, many times, on its way to a new list: it
// starts as a whole base list and is kept as pieces (runs of the base's
// elements, or single elements put in) in a balanced tree ordered by
// position, so that taking out or putting in one element costs the log of
// the pieces, never the list's length. The new list is built once at the
// end. A change of thousands of steps to a list of a hundred thousand
// records thus costs about one pass over the list, where building each
// step's list would cost one pass a step.
template <typename T>
class PieceSequence {
  public:
    explicit PieceSequence(const std::vector<T>& base) : m_base(base) {
        if (!base.empty()) {
            m_root = make_node(Node{.begin = 0, .end = base.size()});
        }
    }

    std::size_t size() const { return size_of(m_root); }

    // Takes out the element at `position` (below `size()`) and gives it back.
    T erase(std::size_t position) {
        auto [left, rest] = split(m_root, position);
        auto [one, right] = split(rest, 1);
        m_root = merge(left, right);
        const Node& taken = m_nodes[one];
        return taken.added ? m_added[taken.begin] : m_base[taken.begin];
    }

    // Puts `element` in at `position` (at most `size()`).
    void insert(std::size_t position, T element) {
        m_added.push_back(std::move(element));
        const int node =
            make_node(Node{.begin = m_added.size() - 1, .end = m_added.size(), .added = true});
        auto [left, right] = split(m_root, position);
        m_root = merge(merge(left, node), right);
    }

    // The list as it stands, built in one pass.
    std::vector<T> build() const {
        std::vector<T> out;
        out.reserve(size());
        append(out, m_root);
        return out;
    }

  private:
    static constexpr int none = -1;

    struct Node {
        // The run of the base's elements [begin, end), or with `added` the
        // one element put in, at `begin` of the added ones.
        std::size_t begin = 0;
        std::size_t end = 0;
        bool added = false;
        std::uint32_t priority = 0;
        int left = none;
        int right = none;
        std::size_t size = 0;  // the elements of this node's subtree
    };

    std::size_t size_of(int node) const { return node == none ? 0 : m_nodes[node].size; }

    void update(int node) {
        Node& n = m_nodes[node];
        n.size = size_of(n.left) + (n.end - n.begin) + size_of(n.right);
    }

    // xorshift32: any spread of priorities keeps the tree balanced on
    // average, and the positions a caller sends cannot aim at it.
    std::uint32_t next_priority() {
        m_seed ^= m_seed << 13;
        m_seed ^= m_seed >> 17;
        m_seed ^= m_seed << 5;
        return m_seed;
    }

    int make_node(Node node) {
        node.priority = next_priority();
        m_nodes.push_back(node);
        const int index = static_cast<int>(m_nodes.size() - 1);
        update(index);
        return index;
    }

    // The first `count` elements of the tree, and the rest. A run that the
    // cut falls inside becomes two nodes; the second takes the first's
    // priority, which keeps every node above the ones below it.
    std::pair<int, int> split(int node, std::size_t count) {
        if (node == none) {
            return {none, none};
        }
        const std::size_t left_size = size_of(m_nodes[node].left);
        const std::size_t own = m_nodes[node].end - m_nodes[node].begin;
        if (count <= left_size) {
            auto [left, right] = split(m_nodes[node].left, count);
            m_nodes[node].left = right;
            update(node);
            return {left, node};
        }
        if (count >= left_size + own) {
            auto [left, right] = split(m_nodes[node].right, count - left_size - own);
            m_nodes[node].right = left;
            update(node);
            return {node, right};
        }
        const std::size_t cut = m_nodes[node].begin + (count - left_size);
        Node second = m_nodes[node];
        second.begin = cut;
        second.left = none;
        m_nodes.push_back(second);
        const int tail = static_cast<int>(m_nodes.size() - 1);
        update(tail);
        m_nodes[node].end = cut;
        m_nodes[node].right = none;
        update(node);
        return {node, tail};
    }

    int merge(int left, int right) {
        if (left == none) {
            return right;
        }
        if (right == none) {
            return left;
        }
        if (m_nodes[left].priority >= m_nodes[right].priority) {
            const int merged = merge(m_nodes[left].right, right);
            m_nodes[left].right = merged;
            update(left);
            return left;
        }
        const int merged = merge(left, m_nodes[right].left);
        m_nodes[right].left = merged;
        update(right);
        return right;
    }

    void append(std::vector<T>& out, int node) const {
        while (node != none) {
            const Node& n = m_nodes[node];
            append(out, n.left);
            if (n.added) {
                out.push_back(m_added[n.begin]);
            } else {
                out.insert(out.end(), m_base.begin() + static_cast<std::ptrdiff_t>(n.begin),
                           m_base.begin() + static_cast<std::ptrdiff_t>(n.end));
            }
            node = n.right;
        }
    }

    const std::vector<T>& m_base;
    std::vector<T> m_added;
    std::vector<Node> m_nodes;
    int m_root = none;
    std::uint32_t m_seed = 0x9e3779b9u;
};

}  // namespace quillmet::storage
