#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

namespace tarvin {

// A frame's coded bytes, which never change once made: its own, or a part of a block that several frames
// share (the bytes of the file they were read from, read in one piece). Copies share the bytes.
class FrameBytes {
public:
    using value_type = std::uint8_t;
    using size_type = std::size_t;
    using const_iterator = const std::uint8_t*;
    using iterator = const_iterator;

    FrameBytes() = default;
    // Takes the bytes over; nothing is copied.
    FrameBytes(std::vector<std::uint8_t> bytes)  // NOLINT(google-explicit-constructor): bytes are a frame's
    {
        adopt(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)));
    }
    FrameBytes(std::initializer_list<std::uint8_t> bytes)
    {
        adopt(std::make_shared<const std::vector<std::uint8_t>>(bytes));
    }
    // size bytes at data, which owner keeps.
    FrameBytes(std::shared_ptr<const void> owner, const std::uint8_t* data, std::size_t size)
        : owner_(std::move(owner)), data_(size > 0 ? data : nullptr), size_(size)
    { }

    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const_iterator begin() const { return data_; }
    const_iterator end() const { return data_ + size_; }
    std::uint8_t operator[](std::size_t k) const { return data_[k]; }
    std::uint8_t at(std::size_t k) const
    {
        if (k >= size_)
            throw std::out_of_range("frame byte beyond the frame");
        return data_[k];
    }
    std::uint8_t front() const { return data_[0]; }
    std::uint8_t back() const { return data_[size_ - 1]; }
    std::vector<std::uint8_t> toVector() const { return {begin(), end()}; }

    friend bool operator==(const FrameBytes& a, const FrameBytes& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const FrameBytes& a, const std::vector<std::uint8_t>& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    void adopt(std::shared_ptr<const std::vector<std::uint8_t>> bytes)
    {
        if (bytes->empty())
            return;
        data_ = bytes->data();
        size_ = bytes->size();
        owner_ = std::move(bytes);
    }

    std::shared_ptr<const void> owner_;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace tarvin
