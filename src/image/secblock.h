#pragma once

#include <cstddef>
#include <cstdint>

// A zero-filled block of bytes that may be refused: a picture's pixels or a scratch row. Unlike a
// vector, a block that cannot be had is an ordinary failure (false), never an exception.
//
// Pictures are made and dropped one after another (a load, then a rotation into a new block, then
// the next photo), and on this platform the pages of a fresh large block cost several times more to
// fault in than to clear. So the last large block freed on a thread is kept and handed to the next
// block of about its size, cleared.
class SECBlock {
public:
    SECBlock() = default;
    ~SECBlock();
    SECBlock(SECBlock&& other) noexcept;
    SECBlock& operator=(SECBlock&& other) noexcept;
    SECBlock(const SECBlock&) = delete;
    SECBlock& operator=(const SECBlock&) = delete;

    // Replaces the block by a zero-filled one of this size; false (and empty) when it cannot be had.
    bool Allocate(size_t size);
    // Keeps the first bytes; new bytes are zero. False, with the block unchanged, when it fails.
    bool Resize(size_t size);
    // A deep copy of another block.
    bool CopyFrom(const SECBlock& other);
    void Free();

    uint8_t* Data() { return m_data; }
    const uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    bool IsEmpty() const { return m_size == 0; }

    // Gives the kept block of this thread back to the system.
    static void ReleaseSpare();

private:
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
