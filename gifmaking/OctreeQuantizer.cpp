/*
 * Reduces the colours added to it to a palette by growing an octree. Each level uses one bit of
 * red, green and blue to choose among eight children, and leaves hold pixel counts and channel
 * sums. Whenever a new colour brings the tree above kMaxColours leaves, the lightest of the
 * deepest inner nodes is folded into a leaf. GetPalette must run after the last colour is added
 * and before any mapping, because it averages the leaves and gives them the indexes that mapping
 * returns. Nodes refer to each other by position in m_nodes.
 */
#include "gifmaking/OctreeQuantizer.h"

#include <cstring>

namespace vp {

namespace {

constexpr int kCacheBits = 14;

// Level 0 looks at the top bit. Red 200, green 100 and blue 50 give child 4 at level 0, 6 at level
// 1 and 3 at level 2.
inline uint32_t childIndex(uint32_t red, uint32_t green, uint32_t blue, int level) {
    int shift = 7 - level;
    return ((red >> shift) & 1) << 2 | ((green >> shift) & 1) << 1 | ((blue >> shift) & 1);
}

// Keeps the top 14 bits of the 32-bit product, a slot from 0 to 16383. Different colours can share
// a slot, so the user of a slot must compare the stored colour.
inline uint32_t cacheSlot(uint32_t colour) {
    return (colour * 2654435761u) >> (32 - kCacheBits);
}

} // namespace

OctreeQuantizer::OctreeQuantizer() {
    Release();
}

void OctreeQuantizer::Release() {
    // Entry 0 is a placeholder, so that 0 can mean "no node" in child links, lists and m_root.
    m_nodes.assign(1, OctreeNode{});
    m_nodes.shrink_to_fit();
    m_freeNodes.clear();
    m_root = 0;
    m_leafCount = 0;
    m_reducible.fill(0);
    // Must be cleared together with the generation: once that is back at 1, old entries could
    // match again and name leaves that are gone.
    m_cache.assign(size_t{1} << kCacheBits, CacheEntry{});
    m_generation = 1;
}

uint32_t OctreeQuantizer::newNode(int level) {
    uint32_t node;
    if (!m_freeNodes.empty()) {
        node = m_freeNodes.back();
        m_freeNodes.pop_back();
    } else {
        node = static_cast<uint32_t>(m_nodes.size());
        m_nodes.emplace_back();
    }
    OctreeNode& created = m_nodes[node];
    // Only nodes at depth kColourBits start as leaves. The others go to the head of their level's
    // list, where ReduceTree looks for nodes to fold.
    if (level == kColourBits) {
        created.isLeaf = 1;
        ++m_leafCount;
    } else {
        created.nextReducible = m_reducible[static_cast<size_t>(level)];
        m_reducible[static_cast<size_t>(level)] = node;
    }
    return node;
}

void OctreeQuantizer::freeNode(uint32_t node) {
    m_nodes[node] = OctreeNode{};
    m_freeNodes.push_back(node);
}

// Walks the colour's path, creating what is missing, and returns its leaf.
uint32_t OctreeQuantizer::leafFor(uint32_t bgra) {
    uint32_t red = (bgra >> 16) & 0xFF, green = (bgra >> 8) & 0xFF, blue = bgra & 0xFF;
    if (m_root == 0)
        m_root = newNode(0);
    uint32_t node = m_root;
    // Stops early at a leaf made by folding, which then collects all colours below that point.
    for (int level = 0; !m_nodes[node].isLeaf; ++level) {
        uint32_t k = childIndex(red, green, blue, level);
        uint32_t child = m_nodes[node].children[k];
        if (child == 0) {
            child = newNode(level + 1);
            m_nodes[node].children[k] = child; // after newNode: it may move m_nodes
        }
        node = child;
    }
    return node;
}

// Adds `count` pixels of one colour exactly as `count` calls of AddColor would: only the first can
// create a leaf and start reductions; the others end in whatever leaf then holds the colour.
void OctreeQuantizer::addRun(uint32_t bgra, uint64_t count) {
    uint32_t colour = bgra & 0xFFFFFF;
    uint64_t red = (colour >> 16) & 0xFF, green = (colour >> 8) & 0xFF, blue = colour & 0xFF;
    CacheEntry& cached = m_cache[cacheSlot(colour)];
    uint32_t leaf;
    if (cached.generation == m_generation && cached.colour == colour) {
        leaf = cached.leaf;
    } else {
        uint32_t leafCountBefore = m_leafCount;
        leaf = leafFor(colour);
        if (m_leafCount != leafCountBefore) {
            OctreeNode& first = m_nodes[leaf];
            // The first pixel is counted before reducing, because ReduceTree chooses by weight and
            // would otherwise see this leaf as empty.
            first.pixelCount += 1;
            first.redSum += red;
            first.greenSum += green;
            first.blueSum += blue;
            while (m_leafCount > kMaxColours)
                ReduceTree();
            if (--count == 0)
                return;
            // The reductions may have folded the first leaf into an ancestor and freed it, so the
            // path is walked again.
            leaf = leafFor(colour);
        }
        CacheEntry& slot = m_cache[cacheSlot(colour)];
        slot.colour = colour;
        slot.generation = m_generation;
        slot.leaf = leaf;
    }
    OctreeNode& node = m_nodes[leaf];
    node.pixelCount += count;
    node.redSum += red * count;
    node.greenSum += green * count;
    node.blueSum += blue * count;
}

void OctreeQuantizer::AddColor(uint8_t red, uint8_t green, uint8_t blue) {
    addRun(uint32_t{red} << 16 | uint32_t{green} << 8 | blue, 1);
}

void OctreeQuantizer::AddImage(const uint8_t* pixels, int32_t height, int32_t width) {
    if (height <= 0 || width <= 0)
        return;
    size_t total = size_t(height) * size_t(width);
    size_t i = 0;
    // Equal neighbours are added as one run, also across row ends: A A B B B makes addRun(A, 2)
    // and addRun(B, 3). Alpha is masked off, so it does not split a run.
    while (i < total) {
        uint32_t colour;
        std::memcpy(&colour, pixels + i * 4, 4);
        colour &= 0xFFFFFF;
        size_t end = i + 1;
        while (end < total) {
            uint32_t next;
            std::memcpy(&next, pixels + end * 4, 4);
            if ((next & 0xFFFFFF) != colour)
                break;
            ++end;
        }
        addRun(colour, end - i);
        i = end;
    }
}

void OctreeQuantizer::ReduceTree() {
    // Starting at the deepest level that has inner nodes guarantees that the children of the
    // chosen node are leaves: an inner child would be on a deeper list.
    int level = kColourBits - 1;
    while (level > 0 && m_reducible[static_cast<size_t>(level)] == 0)
        --level;
    uint32_t& head = m_reducible[static_cast<size_t>(level)];
    if (head == 0)
        return;

    // The lightest node of the list; on equal weight the one nearer the head.
    uint32_t best = 0, bestPrevious = 0, previous = 0;
    uint64_t bestWeight = 0;
    for (uint32_t node = head; node != 0; previous = node, node = m_nodes[node].nextReducible) {
        uint64_t weight = 0;
        for (uint32_t child : m_nodes[node].children)
            if (child != 0)
                weight += m_nodes[child].pixelCount;
        if (best == 0 || weight < bestWeight) {
            best = node;
            bestPrevious = previous;
            bestWeight = weight;
        }
    }
    // A previous node of 0 means that the chosen node is the head of the list.
    if (bestPrevious == 0)
        head = m_nodes[best].nextReducible;
    else
        m_nodes[bestPrevious].nextReducible = m_nodes[best].nextReducible;

    uint32_t folded = 0;
    for (uint32_t& child : m_nodes[best].children) {
        if (child == 0)
            continue;
        OctreeNode& node = m_nodes[best];
        const OctreeNode& leaf = m_nodes[child];
        node.pixelCount += leaf.pixelCount;
        node.redSum += leaf.redSum;
        node.greenSum += leaf.greenSum;
        node.blueSum += leaf.blueSum;
        freeNode(child);
        child = 0;
        ++folded;
    }
    m_nodes[best].isLeaf = 1;
    m_nodes[best].nextReducible = 0;
    // Folding 3 leaves into 1 lowers the count by 2. Folding a single leaf does not lower it,
    // which is why addRun calls this in a loop.
    m_leafCount -= folded - 1;
    ++m_generation; // cached leaves may have been freed
}

void OctreeQuantizer::GetPalette(uint8_t (&palette)[256][4], uint32_t& count) {
    count = 0;
    if (m_root == 0)
        return;
    // Depth first, children in order 0 to 7; the tree is at most nine levels deep.
    uint32_t stack[kColourBits + 1][2]; // node, next child to visit
    int depth = 0;
    stack[0][0] = m_root;
    stack[0][1] = 0;
    while (depth >= 0) {
        OctreeNode& node = m_nodes[stack[depth][0]];
        if (node.isLeaf) {
            if (count < 256 && node.pixelCount != 0) {
                // Integer division rounds the average down: a sum of 301 over 2 pixels gives 150.
                palette[count][0] = static_cast<uint8_t>(node.blueSum / node.pixelCount);
                palette[count][1] = static_cast<uint8_t>(node.greenSum / node.pixelCount);
                palette[count][2] = static_cast<uint8_t>(node.redSum / node.pixelCount);
                palette[count][3] = 0;
            }
            node.paletteIndex = static_cast<int32_t>(count);
            ++count;
            --depth;
            continue;
        }
        // A reference into the stack, so that the node resumes at its following child when the
        // walk comes back up to it.
        uint32_t& next = stack[depth][1];
        while (next < 8 && node.children[next] == 0)
            ++next;
        if (next == 8) {
            --depth;
            continue;
        }
        uint32_t child = node.children[next++];
        ++depth;
        stack[depth][0] = child;
        stack[depth][1] = 0;
    }
}

// The level must be the depth of the node passed in, or the wrong colour bits choose the children.
// A path that ends at a missing child gives 0, which can happen for a colour that was not added.
uint8_t OctreeQuantizer::continueMap(uint32_t node, int level, uint32_t red, uint32_t green,
                                     uint32_t blue) const {
    while (node != 0) {
        const OctreeNode& current = m_nodes[node];
        if (current.isLeaf)
            return static_cast<uint8_t>(current.paletteIndex);
        node = current.children[childIndex(red, green, blue, level)];
        ++level;
    }
    return 0;
}

uint8_t OctreeQuantizer::MapColor(uint8_t red, uint8_t green, uint8_t blue) const {
    return continueMap(m_root, 0, red, green, blue);
}

// Walks the first five levels in advance for each of the 32 x 32 x 32 combinations of top bits. An
// entry of 0 or more is the final palette index; a negative one is the negated number of the inner
// node where the walk has to go on at level 5, so -37 means node 37. Node 0 is never stored, which
// keeps the two apart. Adding colours or renumbering the leaves afterwards makes the table stale.
OctreeQuantizer::MapTable::MapTable(const OctreeQuantizer& quantizer)
    : m_quantizer(quantizer), m_top(32768, 0) {
    const auto& nodes = quantizer.m_nodes;
    for (uint32_t key = 0; key < 32768; ++key) {
        // The 5-bit values stand for 8-bit channels with the same top bits.
        uint32_t red = (key >> 10) << 3, green = ((key >> 5) & 31) << 3, blue = (key & 31) << 3;
        uint32_t node = quantizer.m_root;
        int level = 0;
        int32_t entry = 0;
        while (node != 0) {
            if (nodes[node].isLeaf) {
                entry = nodes[node].paletteIndex;
                break;
            }
            if (level == 5) {
                entry = -static_cast<int32_t>(node);
                break;
            }
            node = nodes[node].children[childIndex(red, green, blue, level)];
            ++level;
        }
        m_top[key] = entry;
    }
}

} // namespace vp
