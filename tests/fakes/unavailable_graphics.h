#pragma once

#include "graphics/graphics.h"

namespace vx {

// A graphics library with no adapter: registration works, initgraph reports "not detected". For
// tests and benchmarks that record or ignore drawing.
class UnavailableGraphics : public Graphics {
  public:
    int register_driver(GraphicsDriverFile) override { return 0; }
    int register_font(GraphicsFont) override { return 0; }
    void initgraph(int, int) override { result_ = graph_error::not_detected; }
    int graphresult() override {
        int r = result_;
        result_ = graph_error::ok;
        return r;
    }
    std::string grapherrormsg(int code) const override {
        return code == graph_error::ok ? "No error" : "Graphics hardware not detected";
    }
    void restorecrtmode() override {}
    int getmaxx() const override { return 0; }
    int getmaxy() const override { return 0; }
    int getmaxcolor() const override { return 0; }
    void setviewport(int, int, int, int, bool) override {}
    void cleardevice() override {}
    void setcolor(int) override {}
    void setfillstyle_solid(int) override {}
    void line(int, int, int, int) override {}
    void rectangle(int, int, int, int) override {}
    void bar(int, int, int, int) override {}
    void circle(int, int, int) override {}
    void putpixel(int, int, int) override {}
    void settextstyle(GraphicsFont, int) override {}
    int textwidth(std::string_view) const override { return 0; }
    void outtextxy(int, int, std::string_view) override {}

  private:
    int result_ = graph_error::ok;
};

}  // namespace vx
