#pragma once

#include "document/animation.h"

namespace tarvin::cli {

// The reader's hand-overs; the loop flag has to be written back unchanged.
class ReadListener : public DocumentListener {
public:
    void loopFlag(bool loop) override { loop_ = loop; }
    bool loop() const { return loop_; }

private:
    bool loop_ = false;
};

}  // namespace tarvin::cli
