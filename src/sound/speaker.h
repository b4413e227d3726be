#pragma once

namespace vx {

// The speaker: a tone that lasts until nosound().
class Speaker {
  public:
    virtual ~Speaker() = default;
    virtual void sound(int hertz) = 0;
    virtual void nosound() = 0;
};

class SilentSpeaker : public Speaker {
  public:
    void sound(int) override {}
    void nosound() override {}
};

}  // namespace vx
