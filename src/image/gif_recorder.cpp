#include "image/gif_recorder.h"

#include <algorithm>

#include "graphics/canvas.h"
#include "graphics/embedded_fonts.h"
#include "graphics/stroke_font.h"
#include "graphics/stroke_text.h"

namespace vx {

namespace {

// The caption is written a thirtieth of the picture's height high, but never smaller than the
// library's default text, on a black band a few pixels wider.
constexpr int caption_lines = 30;
constexpr int smallest_caption = 8;
constexpr int caption_margin = 3;

}  // namespace

GifRecorder::GifRecorder(Display& window, std::string path, int every)
    : window_(window), file_(std::move(path)), every_(std::max(1, every)) {}

bool GifRecorder::open_file() {
    return file_.open();
}

bool GifRecorder::open(const Framebuffer& screen, const Palette& palette) {
    screen_ = &screen;
    palette_ = &palette;
    in_window_ = window_allowed_ && window_.open(screen, palette);
    return true;
}

void GifRecorder::close() {
    if (in_window_) window_.close();
    in_window_ = false;
    screen_ = nullptr;
    palette_ = nullptr;
}

void GifRecorder::drawn() {
    if (in_window_) window_.drawn();
}

namespace {

// Calls f(first, count) for each row of each tile of `tiles` on `screen`: the index of its
// first pixel and its number of pixels.
template <typename F>
void for_each_span(const Framebuffer& screen, const TileSet& tiles, F f) {
    const auto width = static_cast<std::size_t>(screen.width);
    tiles.for_each_tile([&](int left, int top, int right, int bottom) {
        const auto count = static_cast<std::size_t>(right - left + 1);
        for (int y = top; y <= bottom; ++y)
            f(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(left), count);
    });
}

// The pixels of `from` in `tiles` into `to`, a screen of the same size.
void copy_tiles(const Framebuffer& from, const TileSet& tiles, Framebuffer& to) {
    const std::uint8_t* source = from.pixels.data();
    std::uint8_t* target = to.pixels.data();
    for_each_span(from, tiles, [&](std::size_t first, std::size_t count) {
        std::copy_n(source + first, count, target + first);
    });
}

}  // namespace

void GifRecorder::begin() {
    if (state_ != State::waiting || screen_ == nullptr) return;
    state_ = State::recording;
    steps_ = 0;
    step_start_ = *screen_;
    seen_.assign(screen_->pixels.size(), 0);
    kept_.assign(screen_->pixels.size(), 0);
    for (TileSet* tiles : {&touched_now_, &step_tiles_, &picture_tiles_, &seen_tiles_, &kept_tiles_,
                           &last_kept_tiles_, &pending_changes_}) {
        tiles->resize(screen_->width, screen_->height);
    }
    screen_->take_touched(touched_now_);  // drawn before: already in step_start_
    touched_now_.clear();
}

// What was drawn since the last look: only there can the screen differ from the step's start.
void GifRecorder::collect_touched() {
    screen_->take_touched(touched_now_);
    step_tiles_.add(touched_now_);
    picture_tiles_.add(touched_now_);
    touched_now_.clear();
}

// Transient pixels: drawn on what was black when the step began.
void GifRecorder::transient_shown() {
    if (!recording()) return;
    collect_touched();
    const std::uint8_t* now = screen_->pixels.data();
    const std::uint8_t* start = step_start_.pixels.data();
    std::uint8_t* seen = seen_.data();
    for_each_span(*screen_, step_tiles_, [&](std::size_t first, std::size_t count) {
        for (std::size_t i = first; i < first + count; ++i) {
            if (start[i] == 0 && now[i] != 0) seen[i] = now[i];
        }
    });
    seen_tiles_.add(step_tiles_);
    step_had_transients_ = true;
}

// Of what was seen in the step, what is black again at its end was erased within it.
void GifRecorder::keep_transients() {
    const std::uint8_t* now = screen_->pixels.data();
    std::uint8_t* seen = seen_.data();
    std::uint8_t* kept = kept_.data();
    for_each_span(*screen_, seen_tiles_, [&](std::size_t first, std::size_t count) {
        for (std::size_t i = first; i < first + count; ++i) {
            if (seen[i] != 0 && now[i] == 0) kept[i] = seen[i];
            seen[i] = 0;
        }
    });
    kept_tiles_.add(seen_tiles_);
    seen_tiles_.clear();
    step_had_transients_ = false;
}

void GifRecorder::step_done() {
    if (!recording()) return;
    collect_touched();
    if (step_had_transients_) keep_transients();
    copy_tiles(*screen_, step_tiles_, step_start_);
    step_tiles_.clear();
    if (++steps_ % every_ == 0) take_picture();
}

// The screen with the transients of its steps on the pixels that are black now. It can differ
// from the picture before only where the screen was drawn on since, and where either picture
// holds transients; only there is the picture before replaced.
void GifRecorder::take_picture() {
    if (has_pending_) write_pending(every_ * step_hundredths);
    collect_touched();
    pending_changes_ = picture_tiles_;
    pending_changes_.add(last_kept_tiles_);
    pending_changes_.add(kept_tiles_);
    if (pending_.width != screen_->width || pending_.height != screen_->height) {
        pending_ = *screen_;
    } else {
        copy_tiles(*screen_, pending_changes_, pending_);
    }
    std::uint8_t* picture = pending_.pixels.data();
    std::uint8_t* kept = kept_.data();
    for_each_span(*screen_, kept_tiles_, [&](std::size_t first, std::size_t count) {
        for (std::size_t i = first; i < first + count; ++i) {
            if (kept[i] != 0 && picture[i] == 0) picture[i] = kept[i];
            kept[i] = 0;
        }
    });
    last_kept_tiles_ = kept_tiles_;
    kept_tiles_.clear();
    picture_tiles_.clear();
    has_pending_ = true;
}

void GifRecorder::write_pending(int delay) {
    file_.add(pending_, *palette_, delay, &pending_changes_);
    has_pending_ = false;
}

void GifRecorder::end(std::string_view caption) {
    if (!recording()) return;
    if (steps_ == 0 || steps_ % every_ != 0) take_picture();
    draw_caption(caption);
    write_pending(last_picture_hundredths);
    file_.commit();
    state_ = State::done;
}

void GifRecorder::draw_caption(std::string_view caption) {
    if (caption.empty()) return;
    const std::optional<StrokeFont> font = parse_jhf(embedded_font_text(GraphicsFont::sans_serif));
    if (!font || font->height() <= 0) return;
    const int height = std::max(smallest_caption, pending_.height / caption_lines);
    const double scale = static_cast<double>(height) / font->height();
    const int width = stroke_text_width(*font, scale, caption);
    const int x = (pending_.width - width) / 2;
    const int y = (pending_.height - height) / 2;
    Canvas canvas(pending_, 0, 0, {0, 0, pending_.width - 1, pending_.height - 1});
    canvas.fill(x - caption_margin, y - caption_margin, x + width + caption_margin,
                y + height + caption_margin, 0);
    const auto brightest = static_cast<std::uint8_t>(palette_->size() - 1);
    draw_stroke_text(canvas, *font, {scale, scale}, x, y, caption, brightest);
    pending_.take_touched(pending_changes_);
}

}  // namespace vx
