#include "secblock.h"

#include <cstring>

bool SECBlock::Allocate(size_t size)
{
    Free();
    if (size == 0) {
        return true;
    }
    m_data.reset(static_cast<uint8_t*>(std::calloc(size, 1)));
    if (!m_data) {
        return false;
    }
    m_size = size;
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
    auto* grown = static_cast<uint8_t*>(std::realloc(m_data.get(), size));
    if (!grown) {
        return false;
    }
    (void)m_data.release();
    m_data.reset(grown);
    if (size > m_size) {
        std::memset(grown + m_size, 0, size - m_size);
    }
    m_size = size;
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
        std::memcpy(m_data.get(), other.m_data.get(), m_size);
    }
    return true;
}

void SECBlock::Free()
{
    m_data.reset();
    m_size = 0;
}
