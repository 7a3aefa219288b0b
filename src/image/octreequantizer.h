#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/imageprogress.h"
#include "image/secraster.h"

// Colour reduction of a 24-bit picture: an octree over 15-bit colour cells is cut down to the wanted
// number of colours, smallest subtrees first, and each pixel is then mapped to the palette with half
// of the previous pixel's error carried along its row.
class COctreeQuantizer {
public:
    COctreeQuantizer();
    ~COctreeQuantizer();
    COctreeQuantizer(const COctreeQuantizer&) = delete;
    COctreeQuantizer& operator=(const COctreeQuantizer&) = delete;

    // Reduces width x height pixels (blue, green, red; rows `stride` bytes apart) to at most
    // maxColors (1 to 256) palette entries and writes one index per pixel (rows `indexStride` bytes
    // apart). Progress goes from 0 to 25 while counting and from 25 to 100 while mapping; a negative
    // answer throws CSilentAbandon. False when the memory cannot be had or maxColors is out of range.
    bool Quantize(const uint8_t* pixels, int width, int height, size_t stride, int maxColors,
                  uint8_t* indexes, size_t indexStride, std::vector<SECRgbQuad>& palette,
                  const SECProgress& progress = {});

    // The 15-bit cell of a colour: the top five bits of blue, green and red interleaved, blue highest,
    // so that each group of three bits from the top picks a child in the tree.
    static int CellIndex(int blue, int green, int red);

private:
    struct Node;
    void Count(const uint8_t* pixels, int width, int height, size_t stride, const SECProgress& progress);
    void Build();
    void Reduce(int maxColors);
    void NumberPalette(std::vector<SECRgbQuad>& palette);
    void Map(const uint8_t* pixels, int width, int height, size_t stride, uint8_t* indexes,
             size_t indexStride, const std::vector<SECRgbQuad>& palette, const SECProgress& progress);

    std::vector<Node> m_nodes;
    std::vector<int> m_heap;
};
