// A plain octree quantiser written straight from the algorithm, one pixel at a time with heap
// nodes, against which the fast one (runs, leaf cache, node pool, lookup table) is checked.
#pragma once

#include <cstdint>
#include <cstring>

namespace vp::testing {

// The tree is at most nine levels deep, the root at level 0 and unfolded leaves at level 8, and
// the object owns its nodes. The results depend on details the fast quantiser has to share: which
// node is folded, how ties are broken, in what order leaves become entries, and integer division.
// A change to one of them here changes what the comparison demands.
class ReferenceQuantizer {
public:
    ~ReferenceQuantizer() { release(m_root); }

    void addImage(const uint8_t* pixels, int32_t height, int32_t width) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                // Pixels are 4 bytes in the order blue, green, red and one ignored byte, in rows
                // without padding.
                const uint8_t* pixel = pixels + (size_t(y) * width + x) * 4;
                addColor(pixel[2], pixel[1], pixel[0]);
                // At most 255 leaves remain, so indexes end at 254. A loop is needed because
                // folding a node with a single child frees no leaf.
                while (m_leafCount > 255)
                    reduceTree();
            }
    }

    void getPalette(uint8_t (&palette)[256][4], uint32_t& count) {
        count = 0;
        paletteOf(m_root, palette, count);
    }

    // Needs getPalette after the last added colour, since that is what gives leaves their index. A
    // path that ends at a missing child gives 0, as does an empty tree.
    uint8_t mapColor(uint8_t red, uint8_t green, uint8_t blue) const {
        Node* node = m_root;
        int level = 0;
        while (node != nullptr) {
            if (node->isLeaf)
                return static_cast<uint8_t>(node->paletteIndex);
            node = node->children[childOf(red, green, blue, level)];
            ++level;
        }
        return 0;
    }

    uint32_t leafCount() const { return m_leafCount; }

private:
    // The sums of an inner node stay 0 until it is folded and takes over those of its children.
    // nextReducible links the inner nodes of one level.
    struct Node {
        bool isLeaf = false;
        uint64_t pixelCount = 0, redSum = 0, greenSum = 0, blueSum = 0;
        int paletteIndex = 0;
        Node* children[8] = {};
        Node* nextReducible = nullptr;
    };

    static int childOf(int red, int green, int blue, int level) {
        // Level 0 looks at the top bit and level 7 at the lowest. Red 0x80 alone gives child 4 at
        // level 0 and child 0 below it.
        int shift = 7 - level;
        return ((red >> shift) & 1) * 4 + ((green >> shift) & 1) * 2 + ((blue >> shift) & 1);
    }

    void addColor(uint8_t red, uint8_t green, uint8_t blue) {
        Node** slot = &m_root;
        // Has no bound of its own: it ends at a leaf, which is met at level 8 at the latest or
        // earlier where a node was folded.
        for (int level = 0;; ++level) {
            if (*slot == nullptr) {
                *slot = new Node;
                if (level == 8) {
                    (*slot)->isLeaf = true;
                    ++m_leafCount;
                } else {
                    (*slot)->nextReducible = m_reducible[level];
                    // New nodes go to the head of the list, so a walk meets the newest first;
                    // reduceTree relies on this for ties.
                    m_reducible[level] = *slot;
                }
            }
            Node* node = *slot;
            if (node->isLeaf) {
                node->pixelCount += 1;
                node->redSum += red;
                node->greenSum += green;
                node->blueSum += blue;
                return;
            }
            slot = &node->children[childOf(red, green, blue, level)];
        }
    }

    // Folds the lightest inner node of the deepest level that has one.
    void reduceTree() {
        int level = 7;
        while (level > 0 && m_reducible[level] == nullptr)
            --level;
        Node* best = nullptr;
        Node** bestLink = nullptr;
        uint64_t bestSum = 0;
        // Walks the links rather than the nodes, so the chosen node can be taken out the same way
        // at the head or in the middle.
        for (Node** link = &m_reducible[level]; *link != nullptr; link = &(*link)->nextReducible) {
            uint64_t sum = 0;
            // No level below this one holds an inner node, so the children are leaves and their
            // counts are complete.
            for (Node* child : (*link)->children)
                if (child != nullptr)
                    sum += child->pixelCount;
            // Strictly less, so among equal weights the first one met, the newest, is kept.
            if (best == nullptr || sum < bestSum) {
                best = *link;
                bestLink = link;
                bestSum = sum;
            }
        }
        if (best == nullptr)
            return;
        *bestLink = best->nextReducible;
        uint64_t red = 0, green = 0, blue = 0;
        int children = 0;
        for (Node*& child : best->children) {
            if (child == nullptr)
                continue;
            best->pixelCount += child->pixelCount;
            red += child->redSum;
            green += child->greenSum;
            blue += child->blueSum;
            delete child;
            child = nullptr;
            ++children;
        }
        best->redSum = red;
        best->greenSum = green;
        best->blueSum = blue;
        // From now on colours passing here end in this node, and bits below its level no longer
        // separate them.
        best->isLeaf = true;
        // The children disappear and the node itself becomes a leaf: two children lower the count
        // by one, a single child leaves it unchanged.
        m_leafCount -= children - 1;
    }

    static void paletteOf(Node* node, uint8_t (&palette)[256][4], uint32_t& count) {
        if (node == nullptr)
            return;
        if (node->isLeaf) {
            // The count cannot be 0, because a leaf receives its first pixel in the same call that
            // creates it.
            palette[count][0] = static_cast<uint8_t>(node->blueSum / node->pixelCount);
            palette[count][1] = static_cast<uint8_t>(node->greenSum / node->pixelCount);
            palette[count][2] = static_cast<uint8_t>(node->redSum / node->pixelCount);
            palette[count][3] = 0;
            node->paletteIndex = static_cast<int>(count++);
            return;
        }
        // Depth first, children 0 to 7, which fixes the order of the entries.
        for (Node* child : node->children)
            paletteOf(child, palette, count);
    }

    static void release(Node* node) {
        if (node == nullptr)
            return;
        for (Node* child : node->children)
            release(child);
        delete node;
    }

    Node* m_root = nullptr;
    // One list head for each level; slot 8 stays null, as nodes made at level 8 are leaves.
    Node* m_reducible[9] = {};
    uint32_t m_leafCount = 0;
};

} // namespace vp::testing
