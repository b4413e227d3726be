/*
 * Writes an animated GIF through giflib, whose output a callback passes on to the file kept aside.
 * open() creates the file and the encoder, the first add() writes the header before its picture,
 * and commit() closes the encoder before the file takes its name. shown_ links the calls: a width
 * of 0 means that no picture has been written, and later it holds the pixels the next picture is
 * compared with. The pixel codes come from coder_, while giflib writes the structure around them.
 * A failure sets failed_ and releases the encoder, after which open(), add() and commit() return
 * false.
 */
#include "image/gif_file.h"

#include <gif_lib.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "image/byte_lanes.h"

namespace vx {

namespace {

constexpr int longest_delay = 65535;  // hundredths: the field has 16 bits

// GIF colour tables hold a power of two of colours, 2 to 256.
int table_size(int colors) {
    // Rounds up to a power of two: 5 colours give 8, and 16 stay 16.
    int size = 2;
    while (size < colors)
        size *= 2;
    return size;
}

// The palette in a table of `size` colours; the entries beyond it are black.
ColorMapObject* color_table(const Palette& palette, int size) {
    std::vector<GifColorType> colors(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < palette.size() && i < colors.size(); ++i) {
        colors[i] = {palette[i].red, palette[i].green, palette[i].blue};
    }
    // giflib copies the colours, so the local vector may go; the caller frees the returned table.
    return GifMakeMapObject(size, colors.data());
}

// Row `now` as it is stored after `before`: its unchanged pixels take the colour `mark`.
void mark_unchanged(const std::uint8_t* now, const std::uint8_t* before, std::uint8_t mark,
                    std::uint8_t* row, std::size_t width) {
    using namespace byte_lanes;
    const std::uint64_t marks = ones * mark;
    std::size_t i = 0;
    for (; i + 8 <= width; i += 8) {
        const std::uint64_t pixels = load(now + i);
        // nonzero() leaves 0x80 in a byte that differs; the shift makes it 1 and the product 0xff,
        // with no carry into the next byte. The mask then picks the new pixel where something
        // changed and the mark elsewhere.
        const std::uint64_t changed = (nonzero(pixels ^ load(before + i)) >> 7) * 0xff;
        store(row + i, (pixels & changed) | (marks & ~changed));
    }
    // The last width % 8 pixels go one by one, as a full load would read past the row.
    for (; i < width; ++i)
        row[i] = now[i] != before[i] ? now[i] : mark;
}

std::string gif_reason(int code) {
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "GIF error " + std::to_string(code);
}

// Viewers play the animation again and again.
bool put_loop_forever(GifFileType* gif) {
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A',
                                              'P', 'E', '2', '.', '0'};
    // The last two bytes are the repeat count, low byte first; 0 means without end.
    static const GifByteType repeat_endlessly[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
           EGifPutExtensionBlock(gif, sizeof application, application) != GIF_ERROR &&
           EGifPutExtensionBlock(gif, sizeof repeat_endlessly, repeat_endlessly) != GIF_ERROR &&
           EGifPutExtensionTrailer(gif) != GIF_ERROR;
}

// The encoder keeps a copy of the last picture's own colour table, which neither the next
// picture without one nor the close frees (giflib 5.2).
void drop_picture_table(GifFileType* gif) {
    if (gif->Image.ColorMap != nullptr) GifFreeMapObject(gif->Image.ColorMap);
    // Clearing the pointer prevents a second free, and put_frame() reads null here as a picture
    // that uses the global table.
    gif->Image.ColorMap = nullptr;
}

int close_encoder(GifFileType* gif, int* code) {
    drop_picture_table(gif);
    return EGifCloseFile(gif, code);
}

}  // namespace

// path_ is declared before file_, so it gets its copy before the string is moved away; the order
// of the members matters.
GifFile::GifFile(std::string path) : path_(path), file_(std::move(path)) {}

GifFile::~GifFile() {
    discard();
}

bool GifFile::fail(const std::string& reason) {
    // The first reason is kept, and it is copied before discard() because it may refer to
    // file_.error().
    if (!failed_) error_ = reason;
    failed_ = true;
    discard();
    return false;
}

// A failed write reaches giflib merely as a short count, so the file's own reason, when there is
// one, says more than the code.
bool GifFile::gif_failed(int code) {
    return fail(!file_.error().empty() ? file_.error() : gif_reason(code));
}

void GifFile::discard() {
    if (gif_ != nullptr) {
        file_.abandon();  // the encoder's last bytes go nowhere
        int ignored = 0;
        close_encoder(gif_, &ignored);
    }
    gif_ = nullptr;
    file_.abandon();
}

int GifFile::write_bytes(GifFileType* gif, const GifByteType* bytes, int count) {
    // UserData is the `this` that open() gave to EGifOpen. Returning 0 instead of `count` makes
    // giflib report a write error.
    auto* self = static_cast<GifFile*>(gif->UserData);
    if (count <= 0) return 0;
    const std::string_view chunk(reinterpret_cast<const char*>(bytes),
                                 static_cast<std::size_t>(count));
    return self->file_.write(chunk) ? count : 0;
}

bool GifFile::open() {
    if (failed_ || gif_ != nullptr) return false;
    if (!file_.open()) return fail(file_.error());
    int code = 0;
    gif_ = EGifOpen(this, write_bytes, &code);
    if (gif_ == nullptr) return fail(gif_reason(code));
    return true;
}

bool GifFile::start(const Framebuffer& picture, const Palette& palette) {
    if (picture.width <= 0 || picture.height <= 0 || palette.empty() ||
        palette.size() > largest_table) {
        return fail("no picture to write");
    }
    EGifSetGifVersion(gif_, true);  // GIF89a: delays, transparency and looping
    ColorMapObject* table = color_table(palette, table_size(static_cast<int>(palette.size())));
    const int result =
        EGifPutScreenDesc(gif_, picture.width, picture.height, table->BitsPerPixel, 0, table);
    // giflib has its own copy by now, so the table is freed before the result is checked and no
    // path leaks it.
    GifFreeMapObject(table);
    if (result == GIF_ERROR || !put_loop_forever(gif_)) return gif_failed(gif_->Error);
    return true;
}

GifFile::Region GifFile::changed_region(const Framebuffer& picture, const TileSet* changes,
                                        ColorsUsed& used) const {
    // The bounds start inside out, so the first changed pixel sets all four. Changes at (3, 2) and
    // (7, 5) give left 3, top 2, width 5 and height 4.
    int left = picture.width;
    int right = -1;
    int top = picture.height;
    int bottom = -1;
    const auto width = static_cast<std::size_t>(picture.width);
    const auto look = [&](int x1, int y1, int x2, int y2) {
        const auto count = static_cast<std::size_t>(x2 - x1 + 1);
        for (int y = y1; y <= y2; ++y) {
            const std::size_t row =
                static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x1);
            const std::uint8_t* now = picture.pixels.data() + row;
            const std::uint8_t* before = shown_.pixels.data() + row;
            // Mostly nothing changed: eight pixels are compared at once.
            for (std::size_t eight = 0; eight < count; eight += 8) {
                const std::size_t end = std::min(count, eight + 8);
                // The word comparison needs eight pixels left in the span: of 20, two groups are
                // loaded whole and the last 4 are compared singly.
                if (end == eight + 8 &&
                    byte_lanes::load(now + eight) == byte_lanes::load(before + eight)) {
                    continue;
                }
                for (std::size_t i = eight; i < end; ++i) {
                    if (now[i] == before[i]) continue;
                    // Colours of unchanged pixels are not noted, since those pixels will be stored
                    // as the mark and leave their colour free for it.
                    used[now[i]] = true;
                    const int x = x1 + static_cast<int>(i);
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
    };
    if (changes != nullptr) {
        changes->for_each_tile(look);
    } else {
        look(0, 0, picture.width - 1, picture.height - 1);
    }
    // The default region is the single pixel at the top left. It still carries the delay, so the
    // time of an unchanged picture is not lost.
    if (right < 0) return {};  // nothing changed: one transparent pixel
    return {left, top, right - left + 1, bottom - top + 1};
}

bool GifFile::add(const Framebuffer& picture, const Palette& palette, int delay,
                  const TileSet* changes) {
    if (failed_ || gif_ == nullptr) return false;
    const bool first = shown_.width == 0;
    if (first && !start(picture, palette)) return false;
    // Both pictures are indexed with the same offsets, so a different size would read outside
    // shown_.
    if (!first && (picture.width != shown_.width || picture.height != shown_.height)) {
        return fail("the picture changed its size");
    }
    return put_frame(picture, palette, delay, changes);
}

bool GifFile::put_frame(const Framebuffer& picture, const Palette& palette, int delay,
                        const TileSet* changes) {
    const bool first = shown_.width == 0;
    ColorsUsed used{};
    const Region r = first ? Region{0, 0, picture.width, picture.height}
                           : changed_region(picture, changes, used);
    // Row y of the region, in the new picture and in the one shown before it.
    const auto offset = [&](int y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
               static_cast<std::size_t>(r.left);
    };
    const auto width = static_cast<std::size_t>(r.width);

    // Unchanged pixels take a colour that no changed pixel of the region has; when the table
    // has none to spare, the picture brings a table one size larger with a spare entry.
    const int global = table_size(static_cast<int>(palette.size()));
    int transparent = NO_TRANSPARENT_COLOR;
    ColorMapObject* local = nullptr;
    if (!first) {
        // If the changed pixels have colours 0, 1 and 3, the search stops at 2 and that becomes
        // the transparent colour.
        const auto spare = std::find(used.begin(), used.begin() + global, false);
        transparent = static_cast<int>(spare - used.begin());
        if (transparent == global) local = color_table(palette, table_size(global + 1));
    }

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;  // each picture is drawn over the ones before
    control.UserInputFlag = false;
    // A negative delay becomes 0, and 70000 becomes 65535 instead of wrapping round in the 16-bit
    // field.
    control.DelayTime = std::clamp(delay, 0, longest_delay);
    control.TransparentColor = transparent;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    drop_picture_table(gif_);
    bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) !=
                  GIF_ERROR &&
              EGifPutImageDesc(gif_, r.left, r.top, r.width, r.height, false, local) != GIF_ERROR;
    if (local != nullptr) GifFreeMapObject(local);
    if (!ok) return gif_failed(gif_->Error);

    // The library has written the code size of the picture's table; the codes follow.
    const ColorMapObject* table =
        gif_->Image.ColorMap != nullptr ? gif_->Image.ColorMap : gif_->SColorMap;
    // The coder must start from the same table as the code size already written: a local table of
    // 32 colours needs 5 bits even when the global one has 4.
    coder_.start(table->BitsPerPixel);
    row_.resize(width);
    const auto mark = static_cast<std::uint8_t>(transparent);
    for (int y = r.top; y < r.top + r.height; ++y) {
        const std::uint8_t* now = picture.pixels.data() + offset(y);
        if (first) {
            coder_.put(now, width);
            continue;
        }
        mark_unchanged(now, shown_.pixels.data() + offset(y), mark, row_.data(), width);
        coder_.put(row_.data(), width);
    }
    coder_.finish();
    const std::vector<std::uint8_t>& blocks = coder_.blocks();
    // Each block is a length byte and that many data bytes. With lengths 255 and 40, `at` goes
    // from 0 to 256 and ends at 297.
    for (std::size_t at = 0; ok && at < blocks.size(); at += blocks[at] + 1u) {
        ok = (at == 0 ? EGifPutCode(gif_, table->BitsPerPixel, &blocks[at])
                      : EGifPutCodeNext(gif_, &blocks[at])) != GIF_ERROR;
    }
    // A null block makes giflib write the empty block that ends the image data.
    ok = ok && EGifPutCodeNext(gif_, nullptr) != GIF_ERROR;
    if (!ok) return gif_failed(gif_->Error);
    if (first) {
        shown_ = picture;
    } else {
        // Outside the region both pictures are already equal, so copying its rows brings shown_ up
        // to date.
        for (int y = r.top; y < r.top + r.height; ++y) {
            std::copy_n(picture.pixels.data() + offset(y), width, shown_.pixels.data() + offset(y));
        }
    }
    return true;
}

bool GifFile::commit() {
    if (failed_ || gif_ == nullptr) return false;
    if (shown_.width == 0) return fail("no picture to write");
    int code = 0;
    const int closed = close_encoder(gif_, &code);
    // The close has released the encoder even if it reports an error; were the pointer kept,
    // discard() would close it again.
    gif_ = nullptr;
    if (closed == GIF_ERROR) return gif_failed(code);
    // The rename comes last, once closing the encoder has written the end of the GIF.
    if (!file_.commit()) return fail(file_.error());
    return true;
}

}  // namespace vx
