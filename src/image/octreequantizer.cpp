/*
 * Reduces a 24-bit picture to at most a given number of colours by counting its pixels into the
 * leaves of a fixed six-level octree over 15-bit colour cells. Quantize runs the steps in one
 * order: Count fills leaf counts, Build adds them up through the tree and puts every non-empty
 * leaf in a min-heap keyed by subtree count, and Reduce folds the smallest entries into their
 * parents. NumberPalette then averages each node that still has pixels of its own into one palette
 * entry, and Map writes each pixel's nearest entry, carrying half of the previous pixel's error
 * along the row. The node array and heap are shared member state, filled anew by each Quantize
 * call and emptied at its end.
 */
#include "octreequantizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

namespace {

constexpr int kLevels = 6; // the root and five levels of three bits
constexpr int kLeafLevel = kLevels - 1;
constexpr int kCells = 1 << 15;
// Where each level's nodes start in the one node array: 1, 8, 64, 512, 4096 and 32768 nodes.
constexpr std::array<int, kLevels + 1> kLevelStart = {0, 1, 9, 73, 585, 4681, 37449};
// No palette has 0xFFFF entries, since at most 256 exist, so this value can only mean an empty
// cache slot.
constexpr uint16_t kEmptyCacheCell = 0xFFFF;

// Spreads the five top bits of a channel over every third bit, starting at `offset`.
constexpr std::array<uint16_t, 256> SpreadTable(int offset)
{
    std::array<uint16_t, 256> table{};
    for (int value = 0; value < 256; ++value) {
        const int top = value >> 3;
        int spread = 0;
        for (int bit = 0; bit < 5; ++bit) {
            // Bit b of the top five bits goes to bit 3*b + offset, e.g. blue 255 (top bits 31)
            // sets bits 2, 5, 8, 11 and 14, giving 18724.
            spread |= ((top >> bit) & 1) << (3 * bit + offset);
        }
        table[size_t(value)] = uint16_t(spread);
    }
    return table;
}

constexpr std::array<uint16_t, 256> kBlueBits = SpreadTable(2);
constexpr std::array<uint16_t, 256> kGreenBits = SpreadTable(1);
constexpr std::array<uint16_t, 256> kRedBits = SpreadTable(0);

// The channels back from a cell index: each channel's five bits.
int Channel(int cell, int offset)
{
    int value = 0;
    for (int bit = 0; bit < 5; ++bit) {
        // The inverse of SpreadTable: cell 18724 gives 31 back for offset 2 and 0 for offsets 1
        // and 0.
        value |= ((cell >> (3 * bit + offset)) & 1) << bit;
    }
    return value;
}

} // namespace

struct COctreeQuantizer::Node {
    uint64_t ownCount = 0;          // pixels that map to this node itself
    uint64_t subtreeCount = 0;      // pixels of this node and everything below it
    std::array<uint64_t, 3> sums{}; // blue, green, red sums of its own pixels
    uint8_t childMask = 0;
    int paletteIndex = -1;
};

COctreeQuantizer::COctreeQuantizer() = default;
COctreeQuantizer::~COctreeQuantizer() = default;

int COctreeQuantizer::CellIndex(int blue, int green, int red)
{
    // Blue 255, green 0, red 0 gives cell 18724; its lowest three bits pick the leaf among its
    // parent's children.
    return kBlueBits[size_t(blue)] | kGreenBits[size_t(green)] | kRedBits[size_t(red)];
}

bool COctreeQuantizer::Quantize(const uint8_t* pixels, int width, int height, size_t stride, int maxColors,
                                uint8_t* indexes, size_t indexStride, std::vector<SECRgbQuad>& palette,
                                const SECProgress& progress)
{
    palette.clear();
    if (maxColors < 1 || maxColors > 256 || width <= 0 || height <= 0) {
        return false;
    }
    try {
        // The array holds every possible node (37449) at once, so nodes are found by position and
        // never linked.
        m_nodes.assign(size_t(kLevelStart[kLevels]), Node{});
        m_heap.clear();
        m_heap.reserve(kCells);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Count and Map report progress and may throw, in which case the node array and heap are left
    // filled until the next call.
    Count(pixels, width, height, stride, progress);
    Build();
    Reduce(maxColors);
    NumberPalette(palette);
    Map(pixels, width, height, stride, indexes, indexStride, palette, progress);
    m_nodes.clear();
    m_heap.clear();
    return true;
}

void COctreeQuantizer::Count(const uint8_t* pixels, int width, int height, size_t stride,
                             const SECProgress& progress)
{
    const int64_t total = int64_t(width) * height;
    // A report comes every fifth of the pixels: 100 pixels give reports at 0, 20, 40, 60 and 80,
    // showing 0, 5, 10, 15 and 20 percent.
    const int64_t step = std::max<int64_t>(1, std::llround(0.2 * double(total)));
    Node* leaves = m_nodes.data() + kLevelStart[kLeafLevel];
    int64_t i = 0;
    int64_t nextReport = 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = pixels + size_t(y) * stride;
        for (int x = 0; x < width; ++x, p += 3, ++i) {
            if (i == nextReport) {
                progress.Report(int(std::llround(double(i) * 25.0 / double(total))));
                nextReport += step;
            }
            ++leaves[CellIndex(p[0], p[1], p[2])].ownCount;
        }
    }
}

void COctreeQuantizer::Build()
{
    // Each leaf's colour is its cell's centre (the five bits followed by binary 100), counted once per
    // pixel; its count runs up the tree, and every node on the way is marked in its parent.
    auto siftUp = [this](size_t at) {
        while (at > 0) {
            const size_t parent = (at - 1) / 2;
            // The heap is a min-heap on subtree count, so the node with the fewest pixels below it
            // sits at the front.
            if (m_nodes[size_t(m_heap[at])].subtreeCount >= m_nodes[size_t(m_heap[parent])].subtreeCount) {
                break;
            }
            std::swap(m_heap[at], m_heap[parent]);
            at = parent;
        }
    };
    for (int cell = 0; cell < kCells; ++cell) {
        Node& leaf = m_nodes[size_t(kLevelStart[kLeafLevel] + cell)];
        if (leaf.ownCount == 0) {
            continue;
        }
        leaf.subtreeCount = leaf.ownCount;
        // Channel(cell, 2) of 31 gives blue (31 << 3) | 4 = 252 for a pure-blue cell, so 255
        // itself is never a leaf colour.
        leaf.sums = {uint64_t((Channel(cell, 2) << 3) | 4) * leaf.ownCount,
                     uint64_t((Channel(cell, 1) << 3) | 4) * leaf.ownCount,
                     uint64_t((Channel(cell, 0) << 3) | 4) * leaf.ownCount};
        int index = cell;
        for (int level = kLeafLevel - 1; level >= 0; --level) {
            // Each step up strips the lowest three bits, which name this node's slot among its
            // parent's eight children.
            const int child = index & 7;
            index >>= 3;
            Node& ancestor = m_nodes[size_t(kLevelStart[level] + index)];
            ancestor.subtreeCount += leaf.ownCount;
            ancestor.childMask = uint8_t(ancestor.childMask | (1 << child));
        }
        // Only leaves that hold pixels enter the heap, so its size is the number of colours not
        // yet folded.
        m_heap.push_back(kLevelStart[kLeafLevel] + cell);
        siftUp(m_heap.size() - 1);
    }
}

void COctreeQuantizer::Reduce(int maxColors)
{
    auto siftDown = [this](size_t at) {
        const size_t size = m_heap.size();
        for (;;) {
            const size_t left = 2 * at + 1;
            if (left >= size) {
                return;
            }
            size_t smallest = left;
            if (left + 1 < size &&
                m_nodes[size_t(m_heap[left + 1])].subtreeCount < m_nodes[size_t(m_heap[left])].subtreeCount) {
                smallest = left + 1;
            }
            if (m_nodes[size_t(m_heap[smallest])].subtreeCount >= m_nodes[size_t(m_heap[at])].subtreeCount) {
                return;
            }
            std::swap(m_heap[at], m_heap[smallest]);
            at = smallest;
        }
    };
    // The node with the fewest pixels below it gives its pixels to its parent until few enough
    // nodes with pixels of their own are left.
    while (m_heap.size() > size_t(maxColors)) {
        const int top = m_heap.front();
        if (top == 0) {
            // A node's subtree count is never smaller than its children's, so the root, holding
            // every pixel, comes to the front only ahead of nodes with as many pixels as itself.
            break; // the root has no parent; it is only ever last
        }
        int level = 0;
        while (kLevelStart[level + 1] <= top) {
            ++level;
        }
        const int index = top - kLevelStart[level];
        Node& leaf = m_nodes[size_t(top)];
        const int parentId = kLevelStart[level - 1] + (index >> 3);
        Node& parent = m_nodes[size_t(parentId)];
        // A parent with pixels of its own is already in the heap, so merging into it removes one
        // entry; otherwise the parent takes the leaf's place and the heap keeps its size.
        const bool parentHadPixels = parent.ownCount != 0;
        parent.ownCount += leaf.ownCount;
        for (size_t c = 0; c < 3; ++c) {
            parent.sums[c] += leaf.sums[c];
        }
        // Clearing the child's bit keeps NumberPalette from descending into the folded subtree.
        parent.childMask = uint8_t(parent.childMask & ~(1 << (index & 7)));
        leaf.ownCount = 0;
        if (parentHadPixels) {
            m_heap.front() = m_heap.back();
            m_heap.pop_back();
        } else {
            m_heap.front() = parentId;
        }
        // The parent's key is its subtree count, which already included the folded pixels, so only
        // the new front entry needs sifting.
        siftDown(0);
    }
}

void COctreeQuantizer::NumberPalette(std::vector<SECRgbQuad>& palette)
{
    // Depth first from the root: a node's children from 7 down to 0, then the node itself.
    struct Frame {
        int level;
        int index;
        int nextChild;
    };
    std::vector<Frame> stack;
    stack.reserve(kLevels + 1);
    stack.push_back({0, 0, 7});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        Node& node = m_nodes[size_t(kLevelStart[frame.level] + frame.index)];
        if (frame.level < kLeafLevel) {
            // Children whose bit is clear are skipped, so only subtrees that still hold palette
            // colours are visited.
            while (frame.nextChild >= 0 && !(node.childMask & (1 << frame.nextChild))) {
                --frame.nextChild;
            }
            if (frame.nextChild >= 0) {
                const Frame child{frame.level + 1, frame.index * 8 + frame.nextChild, 7};
                --frame.nextChild;
                stack.push_back(child);
                continue;
            }
        }
        if (node.ownCount != 0) {
            // Entries are numbered in the order nodes finish, so deeper, higher-numbered children
            // come before their parents.
            node.paletteIndex = int(palette.size());
            const uint64_t count = node.ownCount;
            // Rounded averages: three pixels with blue sums 252 + 252 + 4 = 508 give (508 + 1) / 3
            // = 169.
            palette.push_back({uint8_t((node.sums[0] + count / 2) / count),
                               uint8_t((node.sums[1] + count / 2) / count),
                               uint8_t((node.sums[2] + count / 2) / count), 0});
        }
        stack.pop_back();
    }
}

void COctreeQuantizer::Map(const uint8_t* pixels, int width, int height, size_t stride, uint8_t* indexes,
                           size_t indexStride, const std::vector<SECRgbQuad>& palette,
                           const SECProgress& progress)
{
    // The nearest palette entry of each 15-bit cell is looked up once, for the cell's centre.
    std::vector<uint16_t> cache(size_t(kCells), kEmptyCacheCell);
    auto nearest = [&](int blue, int green, int red) {
        // Distances are measured from the cell's centre, not the pixel, so every colour in a cell
        // shares one cached answer.
        const int cb = (blue >> 3 << 3) + 4;
        const int cg = (green >> 3 << 3) + 4;
        const int cr = (red >> 3 << 3) + 4;
        int best = 0;
        int bestDistance = INT32_MAX;
        for (size_t i = 0; i < palette.size(); ++i) {
            const int db = cb - palette[i].blue;
            const int dg = cg - palette[i].green;
            const int dr = cr - palette[i].red;
            const int distance = db * db + dg * dg + dr * dr;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = int(i);
            }
        }
        return uint16_t(best);
    };
    // Progress is reported about fifteen times: a height of 300 gives a step of 20, and row 150
    // reports 25 + 150 * 75 / 300, rounded to 63.
    const int step = std::max(1, int(std::lround(height / 15.0)));
    for (int y = 0; y < height; ++y) {
        if (y % step == 0) {
            progress.Report(int(std::lround(double(y) * 75.0 / height + 25.0)));
        }
        const uint8_t* p = pixels + size_t(y) * stride;
        uint8_t* out = indexes + size_t(y) * indexStride;
        // The error restarts at zero on each row, so it is carried only from left to right along
        // one row.
        int errorBlue = 0;
        int errorGreen = 0;
        int errorRed = 0;
        for (int x = 0; x < width; ++x, p += 3) {
            // Half of the previous error is added with an arithmetic shift, which rounds down: an
            // error of -3 adds -2; the sum is clamped to 0 to 255.
            const int blue = std::clamp(p[0] + (errorBlue >> 1), 0, 255);
            const int green = std::clamp(p[1] + (errorGreen >> 1), 0, 255);
            const int red = std::clamp(p[2] + (errorRed >> 1), 0, 255);
            uint16_t& cached = cache[size_t(CellIndex(blue, green, red))];
            if (cached == kEmptyCacheCell) {
                cached = nearest(blue, green, red);
            }
            out[x] = uint8_t(cached);
            const SECRgbQuad& entry = palette[cached];
            errorBlue = blue - entry.blue;
            errorGreen = green - entry.green;
            errorRed = red - entry.red;
        }
    }
}
