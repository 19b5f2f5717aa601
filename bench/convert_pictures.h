#pragma once

// The conversion benchmark's fixed test set, drawn here: photo-like, portrait, gradient, pixel art, text,
// busy pattern, sky, chart and foliage, each 320 x 240; and the 480 x 270 frames of the long animation.

#include <QImage>

#include <string>
#include <vector>

namespace tarvin::bench {

struct TestPicture {
    std::string name;
    QImage image;
};

std::vector<TestPicture> testPictures();
// Frame n of a 100-frame pan over a drawn landscape with a moving ball.
QImage longAnimationFrame(int n);

}  // namespace tarvin::bench
