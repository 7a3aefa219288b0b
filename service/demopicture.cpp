/*
 * Paints a landscape picture, a sky gradient with a sun and its glow above a hilly skyline and
 * darker furrowed ground, fixed entirely by its size and variant. Draw computes every pixel
 * directly, with the skyline precomputed per column, while MakeDemoPicture draws at a quarter of
 * the size and enlarges the result with smooth scaling. The same arguments always give the same
 * picture.
 */
#include "demopicture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Rgb {
    double r, g, b;
};

// Linear blend: t of 0 gives a, 1 gives b; values outside that range overshoot, and ToPixel clamps
// the result.
Rgb Mix(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

QRgb ToPixel(Rgb c)
{
    // Truncates toward zero, then clamps to 0..255.
    auto channel = [](double v) { return std::clamp(static_cast<int>(v), 0, 255); };
    return qRgb(channel(c.r), channel(c.g), channel(c.b));
}

} // namespace

namespace {

QImage Draw(int width, int height, int variant)
{
    static constexpr Rgb kSkies[][2] = {
        {{40, 90, 180}, {170, 210, 240}},  {{250, 120, 60}, {255, 220, 150}}, {{20, 30, 80}, {120, 90, 160}},
        {{90, 160, 220}, {230, 240, 250}}, {{200, 80, 120}, {250, 200, 170}},
    };
    static constexpr Rgb kGrounds[][2] = {
        {{40, 120, 50}, {20, 70, 30}}, {{180, 150, 80}, {120, 90, 40}}, {{60, 80, 120}, {20, 30, 60}},
        {{90, 140, 60}, {50, 90, 40}}, {{120, 100, 90}, {70, 50, 50}},
    };
    // Palettes repeat every five variants; the sun's x is the fractional part of variant × 0.37
    // mapped into 20–80 % of the width, so variant 2 gives 0.74 and a sun at 0.644 of the width.
    const int palette = variant % 5;
    const double phase = variant * 1.7;
    const double sunX = width * (0.2 + 0.6 * std::fmod(variant * 0.37, 1.0));
    const double sunY = height * 0.28;
    const double sunRadius = std::min(width, height) * 0.09;

    // The skyline depends on the column only.
    std::vector<double> hills(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        const double u = double(x) / width;
        // The skyline stays between 0.50 and 0.74 of the height, so 1 - hill is at least 0.26 and
        // the ground blend never divides by zero.
        hills[static_cast<size_t>(x)] =
            0.62 + 0.08 * std::sin(u * 6.3 + phase) + 0.04 * std::sin(u * 17.0 + phase * 2);
    }
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double v = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const double hill = hills[static_cast<size_t>(x)];
            Rgb colour;
            // v grows downward, so pixels below the skyline are ground.
            if (v > hill) {
                colour = Mix(kGrounds[palette][0], kGrounds[palette][1], (v - hill) / (1.0 - hill));
                // A few furrows so that the ground is not flat to the encoder either.
                const double furrow = std::fmod((v - hill) * 14.0 + u * 1.3, 1.0);
                colour = Mix(colour, {0, 0, 0}, 0.08 * furrow);
            } else {
                colour = Mix(kSkies[palette][0], kSkies[palette][1], v / hill);
                const double dx = x - sunX;
                const double dy = y - sunY;
                const double squared = dx * dx + dy * dy;
                const double glow = sunRadius * 2.5;
                // The sun is solid within its radius; out to 2.5 radii the glow fades into the sky
                // as t runs from 0 to 1; it is drawn only in sky pixels, so hills cover it.
                if (squared < sunRadius * sunRadius) {
                    colour = {255, 240, 180};
                } else if (squared < glow * glow) {
                    const double distance = std::sqrt(squared);
                    colour = Mix({255, 230, 160}, colour, (distance - sunRadius) / (sunRadius * 1.5));
                }
            }
            line[x] = ToPixel(colour);
        }
    }
    return image;
}

} // namespace

QImage MakeDemoPicture(int width, int height, int variant)
{
    // Drawn at a quarter of the size and enlarged: the landscape is smooth, and start-up stays quick.
    const QImage small = Draw(std::max(1, width / 4), std::max(1, height / 4), variant);
    return small.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
