#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/framebuffer.h"
#include "image/lzw_encoder.h"
#include "platform/aside_file.h"

struct GifFileType;

namespace vx {

// An animated GIF that loops for ever, written picture by picture into a temporary file beside
// `path` (or beside the file a link of that name leads to); the file takes the name only once it
// is complete, so that a failed or unfinished write never leaves a broken file under that name.
// A folder, a device or a FIFO of that name is refused, never replaced. After the first failure
// every call does nothing and returns false, and error() says what went wrong.
class GifFile {
  public:
    explicit GifFile(std::string path);
    ~GifFile();
    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;

    // Creates the temporary file.
    bool open();
    // Appends a picture shown for `delay` hundredths of a second. The first picture sets the
    // size and the palette of the whole animation; each later one stores only the rectangle in
    // which it differs from the one before, its unchanged pixels transparent. Given `changes`,
    // the caller promises that it differs nowhere outside those tiles, and only they are compared.
    bool add(const Framebuffer& picture, const Palette& palette, int delay,
             const TileSet* changes = nullptr);
    // Ends the animation and renames the file to `path`.
    bool commit();

    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

  private:
    struct Region {
        int left = 0;
        int top = 0;
        int width = 1;
        int height = 1;
    };

    static constexpr int largest_table = 256;
    using ColorsUsed = std::array<bool, largest_table>;

    static int write_bytes(GifFileType* gif, const unsigned char* bytes, int count);
    bool fail(const std::string& reason);
    bool gif_failed(int code);
    bool start(const Framebuffer& picture, const Palette& palette);
    bool put_frame(const Framebuffer& picture, const Palette& palette, int delay,
                   const TileSet* changes);
    // Where the picture differs from the one shown, and the colours it has there.
    Region changed_region(const Framebuffer& picture, const TileSet* changes,
                          ColorsUsed& used) const;
    void discard();

    std::string path_;
    AsideFile file_;
    GifFileType* gif_ = nullptr;
    bool failed_ = false;
    Framebuffer shown_;  // the animation as a viewer shows it after the last picture
    LzwEncoder coder_;
    std::vector<std::uint8_t> row_;  // a row of the picture being written, as it is stored
    std::string error_;
};

}  // namespace vx
