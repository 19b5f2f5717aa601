/*
 * Draws nine still test pictures and the frames of a long panning animation, all in code, so no
 * picture files are needed. The photo-like ones are computed pixel by pixel: Noise gives a value
 * from 0 to 1, a threshold or scale turns it into a weight, and mix() blends two colours by it.
 * The others are painted with QPainter or from simple formulas. Random parts use fixed seeds, so
 * runs with the same libraries draw the same pictures. Drawing text needs a QGuiApplication to
 * exist first.
 */
#include "convert_pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <random>

namespace tarvin::bench {
namespace {

constexpr int W = 320;
// pixelArt() relies on this size being ten times its 32 x 24 grid in both directions.
constexpr int H = 240;

// Smooth value noise with octaves, 0..1: the texture of the photo-like pictures.
class Noise {
public:
    explicit Noise(unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> u(0, 1);
        for (double& v : lattice_)
            v = u(random);
    }
    // Each octave has half the weight of the one before and about twice the detail. Dividing by
    // the summed weights (0.875 for three octaves) keeps the result within 0..1; octaves must be
    // at least 1. A factor of exactly 2 would make lattice points of successive octaves coincide,
    // which 2.03 avoids.
    double at(double x, double y, int octaves = 5) const
    {
        double sum = 0, amplitude = 0.5, total = 0;
        for (int o = 0; o < octaves; ++o) {
            sum += amplitude * smooth(x, y);
            total += amplitude;
            x *= 2.03;
            y *= 2.03;
            amplitude *= 0.5;
        }
        return sum / total;
    }

private:
    // The masks repeat the lattice every 64 cells and also work below zero: -1 & 63 is 63.
    double cell(int x, int y) const { return lattice_[static_cast<std::size_t>((x & 63) + 64 * (y & 63))]; }
    double smooth(double x, double y) const
    {
        // floor and not a plain cast, which would round negative positions towards zero and give
        // fractions below 0.
        const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
        const double fx = x - ix, fy = y - iy;
        // Eases the fraction so that the slope is 0 at each lattice point and cell borders don't
        // show as creases: 0.25 becomes about 0.156, and 0.5 stays 0.5.
        const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        const double a = cell(ix, iy) + sx * (cell(ix + 1, iy) - cell(ix, iy));
        const double b = cell(ix, iy + 1) + sx * (cell(ix + 1, iy + 1) - cell(ix, iy + 1));
        return a + sy * (b - a);
    }
    double lattice_[64 * 64];
};

// Rounds and then limits to a channel's range: 254.6 gives 255, 260 gives 255 and -3 gives 0.
int clamp8(double v)
{
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}

QColor mix(QColor a, QColor b, double t)
{
    // Callers pass weights that run below 0 or above 1, so limiting t here is what keeps the blend
    // between a and b.
    t = std::clamp(t, 0.0, 1.0);
    return QColor(clamp8(a.red() + (b.red() - a.red()) * t), clamp8(a.green() + (b.green() - a.green()) * t),
                  clamp8(a.blue() + (b.blue() - a.blue()) * t));
}

// Sky above a noisy horizon, hills of grass and earth, a lake that mirrors the sky.
QImage landscape(int width, int height, double offset, unsigned seed)
{
    const Noise n(seed);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double u = (x + offset) / 60.0, v = y / 60.0;
            // The noise moves the horizon between 0.36 and 0.48 of the height. That stays above
            // the lake's edge at 0.78, so there is a band of land in every column.
            const double horizon = height * (0.42 + 0.12 * (n.at(u * 0.5, 3.7, 3) - 0.5));
            QColor c;
            if (y < horizon) {
                const double t = y / horizon;
                c = mix(QColor(70, 120, 200), QColor(200, 215, 235), t);
                // Only noise above 0.55 makes cloud: 0.5 gives none and 0.75 gives a weight of
                // 0.5.
                const double cloud = std::max(0.0, n.at(u * 1.5, v * 3, 5) - 0.55) * 2.5;
                c = mix(c, QColor(250, 250, 250), cloud);
            } else if (y > height * 0.78) {
                // The noise runs three times as fast down as across, which stretches the ripples
                // sideways.
                const double ripple = n.at(u * 4, v * 12, 3);
                c = mix(QColor(40, 80, 120), QColor(120, 160, 200), ripple);
            } else {
                const double g = n.at(u * 2, v * 2, 6);
                c = mix(QColor(50, 110, 30), QColor(140, 110, 60), g * 1.4 - 0.2);
                // Darkens the land with its distance below the horizon: with the horizon at 0.42
                // of the height, the weight reaches about 0.43 at the lake's edge.
                c = mix(c, QColor(20, 40, 10), (y - horizon) / (height * 0.5) * 0.6);
            }
            image.setPixelColor(x, y, c);
        }
    return image;
}

QImage portrait()
{
    QImage image(W, H, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, W, H);
    back.setColorAt(0, QColor(30, 50, 70));
    back.setColorAt(1, QColor(90, 60, 40));
    // Covers the whole picture, which a new QImage leaves uninitialised.
    p.fillRect(image.rect(), back);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < 14; ++i) {  // bokeh
        const QPointF c(u(random) * W, u(random) * H);
        // The gradient fades to clear at a radius of 10 to 35, inside the 40 of the ellipse, so
        // the ellipse's edge doesn't show.
        QRadialGradient g(c, 10 + 25 * u(random));
        g.setColorAt(0, QColor(255, 220, 150, 110));
        g.setColorAt(1, QColor(255, 220, 150, 0));
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, 40, 40);
    }
    // Hair, face, eyes and mouth are painted over one another in this order. The pen was switched
    // off in the loop above, so none of them has an outline.
    QRadialGradient hair(QPointF(160, 95), 95);
    hair.setColorAt(0, QColor(70, 40, 20));
    hair.setColorAt(1, QColor(25, 12, 5));
    p.setBrush(hair);
    p.drawEllipse(QPointF(160, 110), 85, 100);
    QRadialGradient skin(QPointF(145, 100), 80);
    skin.setColorAt(0, QColor(250, 210, 180));
    skin.setColorAt(0.7, QColor(215, 160, 125));
    skin.setColorAt(1, QColor(160, 105, 80));
    p.setBrush(skin);
    p.drawEllipse(QPointF(160, 125), 62, 80);
    p.setBrush(QColor(60, 90, 130));
    p.drawEllipse(QPointF(137, 110), 8, 5);
    p.drawEllipse(QPointF(183, 110), 8, 5);
    p.setBrush(QColor(180, 80, 80));
    p.drawEllipse(QPointF(160, 165), 18, 7);
    return image;
}

QImage gradient()
{
    QImage image(W, H, QImage::Format_RGB32);
    // Hue runs across the width and stops just short of a full turn, while saturation rises and
    // brightness falls going down: at y = 120 they are 0.675 and 0.7.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            image.setPixelColor(
                x, y, QColor::fromHsvF(float(x) / W, 0.35f + 0.65f * float(y) / H, 1.0f - 0.6f * float(y) / H));
    return image;
}

QImage pixelArt()
{
    const QColor palette[] = {QColor(92, 148, 252), QColor(0, 168, 0),     QColor(136, 112, 0), QColor(252, 188, 176),
                              QColor(228, 92, 16),  QColor(252, 252, 252), QColor(0, 0, 0),     QColor(172, 124, 0),
                              QColor(248, 56, 0),   QColor(184, 248, 24)};
    QImage small(32, 24, QImage::Format_RGB32);
    small.fill(palette[0]);
    for (int x = 0; x < 32; ++x)
        for (int y = 20; y < 24; ++y)
            small.setPixelColor(x, y, (x + y) % 4 == 0 ? palette[7] : palette[2]);
    for (int y = 12; y < 20; ++y)  // a house
        for (int x = 4; x < 13; ++x)
            small.setPixelColor(x, y, palette[4]);
    // Each roof row is two pixels narrower than the one below, from 11 pixels at y = 11 to 3 at y
    // = 7.
    for (int k = 0; k < 5; ++k)
        for (int x = 3 + k; x < 14 - k; ++x)
            small.setPixelColor(x, 11 - k, palette[8]);
    for (int y = 15; y < 20; ++y)
        small.setPixelColor(8, y, palette[6]);
    for (int y = 8; y < 20; ++y)  // a tree
        for (int x = 20; x < 27; ++x)
            if ((x - 23) * (x - 23) + (y - 11) * (y - 11) < 12)
                small.setPixelColor(x, y, (x + y) % 3 ? palette[1] : palette[9]);
    // Drawn after the leaves, so the trunk covers the crown's lowest pixel in this column.
    for (int y = 14; y < 20; ++y)
        small.setPixelColor(23, y, palette[2]);
    for (int x = 27; x < 31; ++x)  // the sun and a cloud
        for (int y = 2; y < 5; ++y)
            small.setPixelColor(x, y, palette[5]);
    small.setPixelColor(15, 18, palette[3]);
    small.setPixelColor(15, 17, palette[3]);
    // Nearest-pixel scaling turns each small pixel into a 10 x 10 block and adds no colours;
    // smooth scaling would blend the edges.
    return small.scaled(W, H, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage text()
{
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    const char* lines[] = {"Tarvin 0.4", "Frames 1 2 3 4 5 6 7 8 9", "The quick brown fox jumps",
                           "over the lazy dog. 0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"};
    const QColor colours[] = {Qt::black, QColor(180, 20, 20), QColor(20, 60, 160), Qt::black, QColor(20, 120, 40)};
    int y = 34;
    for (int i = 0; i < 5; ++i) {
        // Qt substitutes another font where this one isn't installed, so the picture can differ
        // between machines.
        QFont f("DejaVu Sans");
        // Sizes are 34 for the title, then 23 and 19 in turn. The baselines fall at 34, 82, 124,
        // 166 and 208, all inside the height of 240.
        f.setPixelSize(i == 0 ? 34 : 19 + (i % 2) * 4);
        f.setBold(i == 0);
        p.setFont(f);
        p.setPen(colours[i]);
        p.drawText(10, y, lines[i]);
        y += i == 0 ? 48 : 42;
    }
    return image;
}

QImage pattern()
{
    QImage image(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double dx = x - W / 2.0, dy = y - H / 2.0;
            // The cosine of the squared distance gives rings that narrow outwards; the first dark
            // one lies about 24 pixels from the centre. The result stays within 0..1.
            const double zone = 0.5 + 0.5 * std::cos((dx * dx + dy * dy) / 180.0);
            const bool check = ((x / 6) + (y / 6)) % 2 == 0;
            image.setPixelColor(x, y,
                                x < W / 2
                                    ? QColor(clamp8(255 * zone), clamp8(120 * zone + 60), clamp8(255 - 200 * zone))
                                    : (check ? QColor(230, 30, 120) : QColor(20, 200, 220)));
        }
    return image;
}

QImage sky()
{
    const Noise n(11);
    QImage image(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Two colour ramps that meet at half height in the same orange, so no seam shows
            // there.
            const double t = double(y) / H;
            QColor c = t < 0.5 ? mix(QColor(40, 30, 90), QColor(240, 120, 60), t * 2)
                               : mix(QColor(240, 120, 60), QColor(255, 210, 120), (t - 0.5) * 2);
            const double dx = x - 220.0, dy = y - 170.0;
            // Falls smoothly from 1 at the sun's centre to about 0.37 at 24.5 pixels away.
            const double sun = std::exp(-(dx * dx + dy * dy) / 600.0);
            c = mix(c, QColor(255, 250, 220), sun);
            // Mixed in after the sun, so clouds can cover it. Dividing x by 50 and y by 18
            // stretches them sideways.
            const double cloud = std::max(0.0, n.at(x / 50.0, y / 18.0, 5) - 0.52) * 3;
            c = mix(c, QColor(120, 60, 80), cloud);
            image.setPixelColor(x, y, c);
        }
    return image;
}

QImage chart()
{
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(QColor(245, 245, 240));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor bars[] = {QColor(230, 60, 50), QColor(250, 170, 30), QColor(60, 170, 80), QColor(50, 110, 220),
                           QColor(150, 70, 190)};
    // The top is 220 minus the bar's height, so all bars stand on y = 220: the second is 70 high
    // and starts at 150.
    for (int i = 0; i < 5; ++i)
        p.fillRect(QRectF(20 + i * 40, 220 - 30 * (i + 1) - 10 * (i % 2), 30, 30 * (i + 1) + 10 * (i % 2)), bars[i]);
    p.setPen(QPen(QColor(30, 30, 30), 2));
    QPainterPath line;
    line.moveTo(220, 200);
    for (int i = 0; i < 8; ++i)
        line.lineTo(220 + i * 13, 200 - 20 * std::sin(i * 0.9) - i * 15);
    p.drawPath(line);
    // Set only after the line is drawn, because drawPath would fill the path with the current
    // brush.
    p.setBrush(QColor(50, 110, 220));
    // Qt counts angles in sixteenths of a degree, so this is a slice of 250 degrees running
    // counterclockwise from three o'clock.
    p.drawPie(QRectF(230, 20, 70, 70), 0, 16 * 250);
    return image;
}

QImage foliage()
{
    const Noise n(5);
    QImage image(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Leaves use a scale of 9 pixels and blossom one of 3; the shift by 50 cells keeps the
            // two from sampling the same spot of the lattice.
            const double a = n.at(x / 9.0, y / 9.0, 4), b = n.at(x / 3.0 + 50, y / 3.0, 3);
            QColor c = mix(QColor(20, 60, 10), QColor(150, 200, 40), a * 1.6 - 0.3);
            c = mix(c, QColor(240, 220, 60), std::max(0.0, b - 0.62) * 4);
            image.setPixelColor(x, y, c);
        }
    return image;
}

}  // namespace

// The names become file names, and the order fixes the frame numbers of the shared-palette set.
// The converter's noise pairs also need the one called photo.
std::vector<TestPicture> testPictures()
{
    return {{"photo", landscape(W, H, 0, 1)},
            {"portrait", portrait()},
            {"gradient", gradient()},
            {"pixelart", pixelArt()},
            {"text", text()},
            {"pattern", pattern()},
            {"sky", sky()},
            {"chart", chart()},
            {"foliage", foliage()}};
}

QImage longAnimationFrame(int n)
{
    // Drawn once, at the first call, and kept. It is 880 pixels wide, so a 480-pixel view moved by
    // 4 pixels a frame stays inside it for n from 0 to 100.
    static const QImage world = landscape(480 + 4 * 100, 270, 0, 2);
    // A copy with its own pixels, so the ball painted on it doesn't mark the kept landscape.
    QImage frame = world.copy(4 * n, 0, 480, 270);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient ball(QPointF(60 + 3.6 * n, 120), 30);
    ball.setColorAt(0, QColor(255, 240, 200));
    ball.setColorAt(1, QColor(200, 40, 40));
    p.setBrush(ball);
    p.setPen(Qt::NoPen);
    // The ball moves 3.6 pixels right per frame while the view pans over the landscape, and it
    // swings 40 pixels up and down about every 21 frames.
    p.drawEllipse(QPointF(60 + 3.6 * n, 120 + 40 * std::sin(n * 0.3)), 28, 28);
    return frame;
}

}  // namespace tarvin::bench
