#pragma once

#include <utility>

namespace ondel::app {

// The press state of a custom caption button: a close needs a press and a release on the button.
class CaptionPress {
public:
    void Press() { _pressed = true; }
    void Cancel() { _pressed = false; }
    bool Release(bool inside) { return std::exchange(_pressed, false) && inside; }

private:
    bool _pressed = false;
};

}  // namespace ondel::app
