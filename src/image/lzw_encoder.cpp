#include "image/lzw_encoder.h"

#include <algorithm>

#include "image/byte_lanes.h"

namespace vx {

namespace {

constexpr std::size_t most_block_bytes = 255;

// How many of the `count` pixels are `pixel` before the first that is not, pixels taken
// through `mask`.
std::size_t same_pixels(const std::uint8_t* pixels, std::size_t count, unsigned pixel,
                        unsigned mask) {
    using namespace byte_lanes;
    const std::uint64_t wanted = ones * pixel;
    const std::uint64_t masks = ones * mask;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const std::uint64_t differ = nonzero((load(pixels + i) & masks) ^ wanted);
        if (differ != 0) return i + leading_zero_bytes(differ);
    }
    while (i < count && (pixels[i] & mask) == pixel)
        ++i;
    return i;
}

}  // namespace

void LzwEncoder::start(int bits) {
    const int root_bits = std::clamp(bits, 2, 8);  // GIF codes start at 3 bits
    const std::size_t table = std::size_t{largest_code + 1} << root_bits;
    if (root_bits != root_bits_ || strings_.size() != table) {
        root_bits_ = root_bits;
        strings_.assign(table, 0);
        const std::size_t colors = std::size_t{1} << root_bits;
        longest_run_.assign(colors, 1);
        run_codes_.assign(colors * run_table_width, 0);
        for (std::size_t pixel = 0; pixel < colors; ++pixel)
            run_codes_[pixel * run_table_width + 1] = static_cast<std::uint16_t>(pixel);
    } else {
        reset_table();  // what the image before left
    }
    clear_code_ = 1 << root_bits_;
    next_code_ = clear_code_ + 2;
    code_bits_ = root_bits_ + 1;
    code_limit_ = 1 << code_bits_;
    current_ = -1;
    run_length_ = 0;
    bit_buffer_ = 0;
    buffered_bits_ = 0;
    blocks_.assign(1, 0);
    block_start_ = 0;
    emit(clear_code_);
}

// Only strings up to the last code given can have been stored.
void LzwEncoder::reset_table() {
    std::fill_n(strings_.begin(), static_cast<std::size_t>(next_code_) << root_bits_,
                std::uint16_t{0});
    std::fill(longest_run_.begin(), longest_run_.end(), 1);
}

void LzwEncoder::put(const std::uint8_t* pixels, std::size_t count) {
    const unsigned mask = (1u << root_bits_) - 1;
    std::size_t i = 0;
    if (current_ < 0 && count > 0) {
        current_ = pixels[i++] & mask;
        run_pixel_ = static_cast<unsigned>(current_);
        run_length_ = 1;
    }
    while (i < count) {
        const unsigned pixel = pixels[i] & mask;
        if (run_length_ > 0 && pixel == run_pixel_) {
            const std::size_t same = 1 + same_pixels(pixels + i + 1, count - i - 1, pixel, mask);
            take_run(same);
            i += same;
            continue;
        }
        const std::size_t key = static_cast<std::size_t>(current_) << root_bits_ | pixel;
        const std::uint16_t longer = strings_[key];
        ++i;
        if (longer != 0) {
            current_ = longer;
            run_length_ = 0;
            continue;
        }
        emit(current_);
        current_ = static_cast<int>(pixel);
        run_pixel_ = pixel;
        run_length_ = 1;
        if (next_code_ >= largest_code) {
            restart();
        } else {
            strings_[key] = static_cast<std::uint16_t>(next_code_++);
        }
    }
}

// `count` more pixels of the colour the current string is a run of. The strings they make are
// runs of that colour too, which the run table knows without walking the string table pixel
// by pixel.
void LzwEncoder::take_run(std::size_t count) {
    const unsigned pixel = run_pixel_;
    std::uint16_t* codes = run_codes_.data() + static_cast<std::size_t>(pixel) * run_table_width;
    int& longest = longest_run_[pixel];
    while (count > 0) {
        const auto without_new_string = static_cast<std::size_t>(longest - run_length_);
        if (count <= without_new_string) {
            run_length_ += static_cast<int>(count);
            current_ = codes[run_length_];
            return;
        }
        // The run goes on beyond the longest string known: that one is written, the pixel
        // after it starts a new string, and the two make the next longest.
        count -= without_new_string + 1;
        const int prefix = codes[longest];
        emit(prefix);
        current_ = static_cast<int>(pixel);
        run_length_ = 1;
        if (next_code_ >= largest_code) {
            restart();
        } else {
            strings_[static_cast<std::size_t>(prefix) << root_bits_ | pixel] =
                static_cast<std::uint16_t>(next_code_);
            codes[++longest] = static_cast<std::uint16_t>(next_code_++);
        }
    }
}

// The table is full: it starts again rather than give a 13-bit code.
void LzwEncoder::restart() {
    emit(clear_code_);
    reset_table();
    next_code_ = clear_code_ + 2;
    code_bits_ = root_bits_ + 1;
    code_limit_ = 1 << code_bits_;
}

void LzwEncoder::emit(int code) {
    bit_buffer_ |= static_cast<std::uint64_t>(code) << buffered_bits_;
    buffered_bits_ += code_bits_;
    while (buffered_bits_ >= 8)
        put_byte();
    // The code the next string gets no longer fits: later codes are a bit wider.
    if (next_code_ >= code_limit_) {
        ++code_bits_;
        code_limit_ <<= 1;
    }
}

void LzwEncoder::put_byte() {
    if (blocks_.size() - block_start_ > most_block_bytes) {
        blocks_[block_start_] = most_block_bytes;
        block_start_ = blocks_.size();
        blocks_.push_back(0);
    }
    blocks_.push_back(static_cast<std::uint8_t>(bit_buffer_));
    bit_buffer_ >>= 8;
    buffered_bits_ -= 8;
}

void LzwEncoder::finish() {
    if (current_ >= 0) emit(current_);
    emit(clear_code_ + 1);  // the end of the image
    while (buffered_bits_ > 0)
        put_byte();  // the last byte's unused high bits are 0
    const std::size_t length = blocks_.size() - block_start_ - 1;
    if (length == 0) {
        blocks_.pop_back();
    } else {
        blocks_[block_start_] = static_cast<std::uint8_t>(length);
    }
}

}  // namespace vx
