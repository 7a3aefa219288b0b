#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// A zero-filled block of bytes that may be refused: a picture's pixels or a scratch row. Unlike a
// vector, a block that cannot be had is an ordinary failure (false), never an exception, and a large
// block costs no clearing because fresh pages are zero already.
class SECBlock {
public:
    SECBlock() = default;
    SECBlock(SECBlock&&) noexcept = default;
    SECBlock& operator=(SECBlock&&) noexcept = default;
    SECBlock(const SECBlock&) = delete;
    SECBlock& operator=(const SECBlock&) = delete;

    // Replaces the block by a zero-filled one of this size; false (and empty) when it cannot be had.
    bool Allocate(size_t size);
    // Keeps the first bytes; new bytes are zero. False, with the block unchanged, when it fails.
    bool Resize(size_t size);
    // A deep copy of another block.
    bool CopyFrom(const SECBlock& other);
    void Free();

    uint8_t* Data() { return m_data.get(); }
    const uint8_t* Data() const { return m_data.get(); }
    size_t Size() const { return m_size; }
    bool IsEmpty() const { return m_size == 0; }

private:
    struct FreeDeleter {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t, FreeDeleter> m_data;
    size_t m_size = 0;
};
