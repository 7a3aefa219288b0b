/*
 * One large freed allocation per thread is recycled. Free passes the memory to KeepOrFree, which
 * keeps blocks of 1 MiB to 128 MiB as the thread's spare and replaces any earlier one. Allocate
 * first asks TakeSpare for that spare, and only then calls calloc. Resize grows or shrinks in
 * place when the capacity allows, otherwise it calls realloc. A move hands the pointer, size and
 * capacity over and leaves the source empty.
 */
#include "secblock.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Blocks from this size up are worth keeping; above the largest they are given back at once.
constexpr size_t kSmallestKept = size_t(1) << 20;
constexpr size_t kLargestKept = size_t(128) << 20;

struct Spare {
    uint8_t* data = nullptr;
    size_t capacity = 0;
    // Frees the kept block when the thread ends.
    ~Spare() { std::free(data); }
};

thread_local Spare t_spare;

// Takes the kept block when it fits the size without wasting more than half of it.
uint8_t* TakeSpare(size_t size, size_t& capacity)
{
    // With an 8 MiB spare, a 5 MiB request takes it, but a 3 MiB request is refused, because 8 / 2
    // = 4 exceeds 3.
    if (t_spare.data == nullptr || t_spare.capacity < size || t_spare.capacity / 2 > size) {
        return nullptr;
    }
    capacity = std::exchange(t_spare.capacity, 0);
    uint8_t* data = std::exchange(t_spare.data, nullptr);
    // Only the requested bytes are cleared; the rest of the capacity keeps old contents, which is
    // why Resize zeroes any bytes it grows into.
    std::memset(data, 0, size);
    return data;
}

void KeepOrFree(uint8_t* data, size_t capacity)
{
    if (data == nullptr) {
        return;
    }
    if (capacity < kSmallestKept || capacity > kLargestKept) {
        std::free(data);
        return;
    }
    // Only one spare is kept: a newly freed block replaces and frees the one before.
    std::free(t_spare.data);
    t_spare.data = data;
    t_spare.capacity = capacity;
}

} // namespace

SECBlock::~SECBlock()
{
    Free();
}

SECBlock::SECBlock(SECBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0))
{
}

SECBlock& SECBlock::operator=(SECBlock&& other) noexcept
{
    if (this != &other) {
        Free();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

bool SECBlock::Allocate(size_t size)
{
    size_t capacity = size;
    uint8_t* data = nullptr;
    if (size != 0) {
        // TakeSpare changes capacity only when it returns a block.
        data = TakeSpare(size, capacity);
        if (data == nullptr) {
            data = static_cast<uint8_t*>(std::calloc(size, 1));
            capacity = size;
        }
    }
    // The old block is freed after the new one is obtained, so it cannot be its own spare here.
    // Free also runs on failure, which leaves the block empty.
    Free();
    if (size != 0 && data == nullptr) {
        return false;
    }
    m_data = data;
    m_size = size;
    m_capacity = capacity;
    return true;
}

bool SECBlock::Resize(size_t size)
{
    if (size == m_size) {
        return true;
    }
    if (size == 0) {
        Free();
        return true;
    }
    // The memory is kept while the new size lies between half the capacity and the full capacity.
    if (size <= m_capacity && size >= m_capacity / 2) {
        // Room enough, and not so much that a smaller block should be made.
        if (size > m_size) {
            std::memset(m_data + m_size, 0, size - m_size);
        }
        m_size = size;
        return true;
    }
    // On an empty block m_data is null, so realloc allocates fresh memory. When realloc fails, the
    // old data and all fields stay unchanged.
    auto* resized = static_cast<uint8_t*>(std::realloc(m_data, size));
    if (resized == nullptr) {
        return false;
    }
    if (size > m_size) {
        std::memset(resized + m_size, 0, size - m_size);
    }
    m_data = resized;
    m_size = size;
    m_capacity = size;
    return true;
}

bool SECBlock::CopyFrom(const SECBlock& other)
{
    if (this == &other) {
        return true;
    }
    if (!Allocate(other.m_size)) {
        return false;
    }
    if (m_size != 0) {
        std::memcpy(m_data, other.m_data, m_size);
    }
    return true;
}

void SECBlock::Free()
{
    // The spare is judged by capacity, not by the size in use.
    KeepOrFree(std::exchange(m_data, nullptr), std::exchange(m_capacity, 0));
    m_size = 0;
}

void SECBlock::ReleaseSpare()
{
    std::free(std::exchange(t_spare.data, nullptr));
    t_spare.capacity = 0;
}
