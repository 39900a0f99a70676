// One palette of at most 255 colours for a whole animation, by octree quantisation: colours follow
// the bits of red, green and blue from the top down through a tree of depth 8, and whenever there
// are too many leaves the lightest node of the deepest populated level is folded into a leaf.
// Owned by one conversion run: filled on the conversion thread, then read (GetPalette, MapColor,
// MapTable) by the mapping threads after filling has ended.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vp {

struct OctreeNode {
    uint64_t pixelCount = 0; // 64-bit: a long clip can put more than 2^32 / 255 pixels in a leaf
    uint64_t redSum = 0;
    uint64_t greenSum = 0;
    uint64_t blueSum = 0;
    uint32_t children[8] = {}; // node numbers, 0 for none (node 0 is never a child)
    uint32_t nextReducible = 0;
    int32_t paletteIndex = 0;
    uint8_t isLeaf = 0;
};

class OctreeQuantizer {
public:
    static constexpr int kColourBits = 8;
    static constexpr uint32_t kMaxColours = 255;

    OctreeQuantizer();

    // Adds every pixel of a 32-bit buffer (blue, green, red, fourth byte), rows in buffer order.
    void AddImage(const uint8_t* pixels, int32_t height, int32_t width);
    // Adds one colour and reduces the tree while it has more leaves than allowed, as AddImage does
    // for each pixel.
    void AddColor(uint8_t red, uint8_t green, uint8_t blue);
    // Writes one entry (blue, green, red, 0) per leaf in tree order and numbers the leaves;
    // entries from `count` on are left as they were.
    void GetPalette(uint8_t (&palette)[256][4], uint32_t& count);
    // The palette index of the leaf on the colour's path; 0 when the path leaves the tree.
    uint8_t MapColor(uint8_t red, uint8_t green, uint8_t blue) const;
    // Frees every node; the quantiser is empty afterwards.
    void Release();

    uint32_t leafCount() const { return m_leafCount; }

    // A lookup made after GetPalette that answers MapColor with one table read for most colours:
    // the paths are resolved down to level 5 for every combination of the top five bits, and only
    // colours whose path goes deeper continue from there. Valid while the tree is unchanged.
    class MapTable {
    public:
        explicit MapTable(const OctreeQuantizer& quantizer);
        uint8_t map(uint32_t bgra) const {
            uint32_t red = (bgra >> 16) & 0xFF, green = (bgra >> 8) & 0xFF, blue = bgra & 0xFF;
            uint32_t key = (red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3);
            int32_t entry = m_top[key];
            if (entry >= 0)
                return static_cast<uint8_t>(entry);
            return m_quantizer.continueMap(static_cast<uint32_t>(-entry), 5, red, green, blue);
        }

    private:
        const OctreeQuantizer& m_quantizer;
        std::vector<int32_t> m_top; // index, or minus the node number where the walk goes on
    };

private:
    friend class MapTable;
    uint32_t newNode(int level);
    void freeNode(uint32_t node);
    void ReduceTree();
    uint32_t leafFor(uint32_t bgra);
    void addRun(uint32_t bgra, uint64_t count);
    uint8_t continueMap(uint32_t node, int level, uint32_t red, uint32_t green,
                        uint32_t blue) const;

    std::vector<OctreeNode> m_nodes; // node 0 is unused so that 0 can mean "no child"
    std::vector<uint32_t> m_freeNodes;
    uint32_t m_root = 0;
    uint32_t m_leafCount = 0;
    std::array<uint32_t, kColourBits + 1> m_reducible{}; // list heads per level, newest first

    // Colours seen lately and the leaf they ended in; forgotten whenever a reduction frees nodes.
    struct CacheEntry {
        uint32_t colour = 0;
        uint32_t generation = 0;
        uint32_t leaf = 0;
    };
    std::vector<CacheEntry> m_cache;
    uint32_t m_generation = 1;
};

} // namespace vp
