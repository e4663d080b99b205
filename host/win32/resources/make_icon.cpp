// Draws the application icon and writes it as an .ico file: 16, 32, 48 and 256 pixels,
// each a 32-bit image with alpha. Built and run on the build machine.
//
//   make_icon <out.ico>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Rgba {
    double r, g, b, a;
};

// Coverage of one sample point of the design, in a unit square.
Rgba sample(double x, double y) {
    // Rounded square in the brand blue.
    const double radius = 0.22, inset = 0.03;
    const double cx = std::clamp(x, inset + radius, 1 - inset - radius);
    const double cy = std::clamp(y, inset + radius, 1 - inset - radius);
    const bool inSquare = std::hypot(x - cx, y - cy) <= radius;
    if (!inSquare) return {0, 0, 0, 0};
    // A white speech bubble: an ellipse with a small tail at the lower left.
    const double ex = (x - 0.5) / 0.30, ey = (y - 0.46) / 0.24;
    const bool inBubble = ex * ex + ey * ey <= 1.0;
    const bool inTail = y >= 0.62 && y <= 0.80 && x >= 0.30 && x <= 0.44 && (x - 0.30) <= (0.80 - y) * 0.8;
    if (inBubble || inTail) return {1, 1, 1, 1};
    const double shade = 0.85 + 0.15 * (1 - y);  // lighter at the top
    return {0.18 * shade, 0.40 * shade, 1.0 * shade, 1};
}

// One image as BGRA rows, bottom-up, premultiplication left to the system.
std::vector<std::uint8_t> render(int size) {
    const int ss = 4;  // 4x4 samples per pixel
    std::vector<std::uint8_t> bgra(std::size_t(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    const Rgba s = sample((px + (sx + 0.5) / ss) / size, (py + (sy + 0.5) / ss) / size);
                    r += s.r * s.a, g += s.g * s.a, b += s.b * s.a, a += s.a;
                }
            const std::size_t row = std::size_t(size - 1 - py);  // DIB rows run bottom-up
            std::uint8_t* p = &bgra[(row * size + px) * 4];
            if (a > 0) {
                p[0] = std::uint8_t(std::lround(255 * b / a));
                p[1] = std::uint8_t(std::lround(255 * g / a));
                p[2] = std::uint8_t(std::lround(255 * r / a));
            }
            p[3] = std::uint8_t(std::lround(255 * a / (ss * ss)));
        }
    }
    return bgra;
}

void put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(std::uint8_t(v)), out.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xffff), put16(out, v >> 16);
}

// BITMAPINFOHEADER, the colour rows and an all-clear AND mask (alpha does the masking).
std::vector<std::uint8_t> dibImage(int size) {
    std::vector<std::uint8_t> out;
    const std::uint32_t maskRow = std::uint32_t((size + 31) / 32 * 4);
    put32(out, 40);
    put32(out, std::uint32_t(size));
    put32(out, std::uint32_t(size * 2));  // colour and mask
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);  // BI_RGB
    put32(out, std::uint32_t(size * size * 4) + maskRow * std::uint32_t(size));
    put32(out, 0), put32(out, 0), put32(out, 0), put32(out, 0);
    const std::vector<std::uint8_t> pixels = render(size);
    out.insert(out.end(), pixels.begin(), pixels.end());
    out.insert(out.end(), std::size_t(maskRow) * size, 0);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon <out.ico>\n");
        return 2;
    }
    const int sizes[] = {16, 32, 48, 256};
    std::vector<std::vector<std::uint8_t>> images;
    for (int s : sizes) images.push_back(dibImage(s));

    std::vector<std::uint8_t> ico;
    put16(ico, 0), put16(ico, 1), put16(ico, unsigned(images.size()));  // ICONDIR
    std::uint32_t offset = 6 + 16 * std::uint32_t(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        ico.push_back(std::uint8_t(sizes[i] == 256 ? 0 : sizes[i]));  // 0 stands for 256
        ico.push_back(std::uint8_t(sizes[i] == 256 ? 0 : sizes[i]));
        ico.push_back(0), ico.push_back(0);  // no palette, reserved
        put16(ico, 1), put16(ico, 32);       // planes, bits per pixel
        put32(ico, std::uint32_t(images[i].size()));
        put32(ico, offset);
        offset += std::uint32_t(images[i].size());
    }
    for (const auto& image : images) ico.insert(ico.end(), image.begin(), image.end());

    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(ico.data(), 1, ico.size(), f) == ico.size();
    return std::fclose(f) == 0 && ok ? 0 : 1;
}
