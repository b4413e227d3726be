#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx {

// The compressed pixels of one GIF image, code for code and byte for byte what giflib's
// EGifPutLine writes for them, several times faster: giflib looks every pixel up in a hash
// table, this coder in a table indexed by code and pixel. The result is laid out as the
// image's data sub-blocks (a length byte, then up to 255 bytes), without the code size that
// precedes them and the empty block that ends them, ready for EGifPutCode.
class LzwEncoder {
  public:
    // Starts an image whose colour table has 2^bits colours (1 to 8).
    void start(int bits);
    // The next pixels of the image, row after row; values beyond the table are masked.
    void put(const std::uint8_t* pixels, std::size_t count);
    // Ends the image; blocks() holds all of it.
    void finish();

    const std::vector<std::uint8_t>& blocks() const { return blocks_; }

  private:
    static constexpr int largest_code = 4095;  // codes have at most 12 bits
    static constexpr std::size_t run_table_width = largest_code + 2;

    void take_run(std::size_t count);
    void restart();
    void emit(int code);
    // Moves the lowest 8 buffered bits into the blocks.
    void put_byte();
    void reset_table();

    int root_bits_ = 2;  // pixel bits; the clear code is 2^root_bits_
    int clear_code_ = 4;
    int next_code_ = 6;   // the code the next new string gets
    int code_bits_ = 3;   // the width at which codes are written now
    int code_limit_ = 8;  // 2^code_bits_
    int current_ = -1;    // the code of the string read but not yet written, -1 before any pixel
    // The code of string `code` followed by pixel p at [code << root_bits_ | p], 0 for none
    // (no string's code is 0: codes below the clear code are the single pixels).
    std::vector<std::uint16_t> strings_;
    // The strings that repeat one pixel: the code of p repeated n times is at
    // [p * run_table_width + n], n from 1 (p itself) to longest_run_[p]. While the current string
    // is such a run, run_pixel_ and run_length_ (else 0) say which.
    std::vector<std::uint16_t> run_codes_;
    std::vector<int> longest_run_;
    unsigned run_pixel_ = 0;
    int run_length_ = 0;
    std::uint64_t bit_buffer_ = 0;
    int buffered_bits_ = 0;
    std::vector<std::uint8_t> blocks_;
    std::size_t block_start_ = 0;  // where the length byte of the block being filled is
};

}  // namespace vx
