/*
 * Rasterises shapes and pictures in software into a NullImage, keeps text as records, and reads
 * and writes PNG. Drawing calls take coordinates relative to origin_, which Enter moves to a
 * child's corner and Leave puts back; they are shifted by it and held against Visible before a
 * pixel is touched. Rectangles, round rectangles and ellipses share Shape, which asks an inside
 * test for each pixel, while polygons are filled by row spans and edged by Line. A canvas keeps a
 * reference to its image, so the image must outlive it.
 */
#include "forms/null/canvas.h"

#include "forms/png.h"
#include "forms/text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace forms::null {

namespace {
constexpr std::uint32_t kOpaque = 0xFF000000u;

// Rectangles that do not meet give an empty one, not one of negative size: 0..10 and 20..30 across
// give left 20 and right 10, and right is then raised to 20.
TRect Intersect(const TRect& a, const TRect& b) {
    TRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
    if (r.right < r.left) {
        r.right = r.left;
    }
    if (r.bottom < r.top) {
        r.bottom = r.top;
    }
    return r;
}

// Goes num/den of the way from a to b in each colour channel, rounding toward a: from 0 to 255 at
// 1/2 gives 127, from 255 to 0 gives 128. The top byte comes out 0, so callers that store the
// result must add the alpha. A den of 0 counts as 1.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int num, int den) {
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = int(a >> shift & 0xFF), cb = int(b >> shift & 0xFF);
        out |= std::uint32_t(ca + (cb - ca) * num / std::max(den, 1)) << shift;
    }
    return out;
}
} // namespace

NullCanvas::NullCanvas(NullImage& image)
    : image_(image), bounds_{0, 0, image.Width(), image.Height()}, clip_(bounds_) {}

// Child bounds are relative to the current origin, so nesting adds up: with the origin at (10,
// 20), a child at (5, 5) draws from (15, 25). The origin stays at the child's true corner even
// where the parent cuts the child off; only bounds_ shrinks. Each Enter needs its own Leave, in
// reverse order.
NullCanvas::Saved NullCanvas::Enter(const TRect& childBounds) {
    const Saved saved{origin_, bounds_};
    const TRect child = TRect::FromSize(origin_.x + childBounds.left, origin_.y + childBounds.top,
                                        childBounds.Width(), childBounds.Height());
    origin_ = {child.left, child.top};
    bounds_ = Intersect(bounds_, child);
    // A clip set for the parent does not carry over into the child.
    clip_ = bounds_;
    return saved;
}

// The clip is not part of Saved: after Leave it is the whole of the parent's bounds, and a parent
// that still wants a narrower one must call Clip again.
void NullCanvas::Leave(const Saved& saved) {
    origin_ = saved.origin;
    bounds_ = saved.bounds;
    clip_ = bounds_;
}

// NullImage::At checks no range, so writers rely on this rectangle to stay within the pixel
// vector.
TRect NullCanvas::Visible() const {
    return Intersect(clip_, {0, 0, image_.Width(), image_.Height()});
}

// Takes a colour without alpha and stores it opaque, replacing what was there.
void NullCanvas::Plot(int x, int y, std::uint32_t rgb) {
    x += origin_.x;
    y += origin_.y;
    if (Visible().Contains({x, y})) {
        image_.At(x, y) = kOpaque | rgb;
    }
}

// Clips the row once instead of testing each pixel. When x0 is not below x1, or the row lies
// wholly outside, the loop has nothing to run over.
void NullCanvas::Span(int x0, int x1, int y, std::uint32_t rgb) {
    const TRect v = Visible();
    y += origin_.y;
    if (y < v.top || y >= v.bottom) {
        return;
    }
    for (int x = std::max(x0 + origin_.x, v.left), end = std::min(x1 + origin_.x, v.right); x < end;
         ++x) {
        image_.At(x, y) = kOpaque | rgb;
    }
}

void NullCanvas::FillRect(const TRect& r, TColor c) {
    for (int y = r.top; y < r.bottom; ++y) {
        Span(r.left, r.right, y, ColorToRGB(c));
    }
}

// Fills what `inside` takes of r with the brush, and what lies within the pen's width of its
// edge with the pen, as GDI draws shapes inside their rectangle.
template <class Inside>
void NullCanvas::Shape(const TRect& r, int penWidth, const TPen& pen, const TBrush& brush,
                       Inside inside) {
    const bool outline = pen.Style != TPenStyle::psClear && penWidth > 0;
    // The outline is what lies inside r but not inside r shrunk by the pen's width, so it follows
    // curves too. A 10 by 10 rectangle with a pen of 1 has an 8 by 8 inner part and a ring one
    // pixel wide.
    const TRect inner = r.Inflated(-penWidth, -penWidth);
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if (!inside(r, x, y)) {
                continue;
            }
            // When the pen is so wide that no inner part is left, the whole shape takes the pen's
            // colour: 2 by 2 with a pen of 1 is all outline. With a clear pen the brush reaches
            // the edge, and where the brush is not solid the inner pixels keep what they had.
            if (outline && !(inner.Width() > 0 && inner.Height() > 0 && inside(inner, x, y))) {
                Plot(x, y, ColorToRGB(pen.Color));
            } else if (brush.Style == TBrushStyle::bsSolid) {
                Plot(x, y, ColorToRGB(brush.Color));
            }
        }
    }
}

void NullCanvas::Rectangle(const TRect& r, const TPen& pen, const TBrush& brush) {
    Shape(r, std::max(pen.Width, 1), pen, brush, [](const TRect& b, int x, int y) {
        return b.Contains({x, y});
    });
}

namespace {
bool InEllipse(const TRect& b, int x, int y) {
    const double rx = b.Width() / 2.0, ry = b.Height() / 2.0;
    if (rx <= 0 || ry <= 0) {
        return false;
    }
    // Measured from the pixel's centre, hence the 0.5. In a 4 by 4 box, pixel (0, 0) gives -0.75
    // both ways, a sum of 1.125, and is outside; pixel (1, 0) gives 0.0625 + 0.5625 and is inside.
    const double dx = (x + 0.5 - b.left - rx) / rx, dy = (y + 0.5 - b.top - ry) / ry;
    return dx * dx + dy * dy <= 1.0;
}
} // namespace

void NullCanvas::RoundRect(const TRect& r, int rx, int ry, const TPen& pen, const TBrush& brush) {
    Shape(r, std::max(pen.Width, 1), pen, brush, [rx, ry](const TRect& b, int x, int y) {
        if (!b.Contains({x, y})) {
            return false;
        }
        // rx and ry are the full width and height of the corner ellipse, so a corner takes up half
        // of each: rx of 8 rounds 4 pixels at either side. Capping them at the rectangle's size
        // keeps the ellipses within it; a value of 0 or 1 halves to 0 and leaves the corners
        // square.
        const int w = std::min(rx, b.Width()), h = std::min(ry, b.Height());
        const bool left = x < b.left + w / 2, right = x >= b.right - w / 2;
        const bool top = y < b.top + h / 2, bottom = y >= b.bottom - h / 2;
        if ((left || right) && (top || bottom)) {
            // Places the ellipse's box against the corner the pixel is in. Pixels outside the four
            // corner areas need no such test.
            const int cx = left ? b.left : b.right - w, cy = top ? b.top : b.bottom - h;
            return InEllipse({cx, cy, cx + w, cy + h}, x, y);
        }
        return true;
    });
}

void NullCanvas::Ellipse(const TRect& r, const TPen& pen, const TBrush& brush) {
    Shape(r, std::max(pen.Width, 1), pen, brush, InEllipse);
}

void NullCanvas::Line(TPoint from, TPoint to, const TPen& pen) {
    if (pen.Style == TPenStyle::psClear) {
        return;
    }
    const int width = std::max(pen.Width, 1);
    const std::uint32_t rgb = ColorToRGB(pen.Color);
    int x = from.x, y = from.y;
    const int dx = std::abs(to.x - x), dy = -std::abs(to.y - y);
    const int sx = x < to.x ? 1 : -1, sy = y < to.y ? 1 : -1;
    // Bresenham's method with dy kept negative, so one error term serves every slope. From (0, 0)
    // to (3, 1) it starts at 3 - 1 = 2 and plots (0, 0), (1, 0) and (2, 1).
    int err = dx + dy;
    // The end point itself is not drawn, as GDI's LineTo.
    while (x != to.x || y != to.y) {
        // The pen is a square around the point: a width of 3 covers -1 to 1, a width of 2 covers
        // -1 to 0.
        for (int oy = 0; oy < width; ++oy) {
            for (int ox = 0; ox < width; ++ox) {
                Plot(x - width / 2 + ox, y - width / 2 + oy, rgb);
            }
        }
        // Both tests use the error as it was before either step, so one round can move in x and y
        // together, which makes the diagonal steps.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void NullCanvas::Polygon(const std::vector<TPoint>& pts, const TPen& pen, const TBrush& brush) {
    if (pts.size() < 2) {
        return;
    }
    if (brush.Style == TBrushStyle::bsSolid) {
        int top = pts[0].y, bottom = pts[0].y;
        for (const TPoint& p : pts) {
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
        // Even-odd at each pixel's centre.
        for (int y = top; y < bottom; ++y) {
            const double cy = y + 0.5;
            std::vector<double> xs;
            for (std::size_t i = 0; i < pts.size(); ++i) {
                const TPoint a = pts[i], b = pts[(i + 1) % pts.size()];
                // An edge counts only if its ends lie on different sides of the centre line. That
                // leaves out level edges, which would divide by zero below, and since corners are
                // whole numbers and cy ends in .5, no corner is counted twice. A closed outline
                // thus gives an even number of crossings.
                if ((a.y <= cy) != (b.y <= cy)) {
                    xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / double(b.y - a.y));
                }
            }
            std::sort(xs.begin(), xs.end());
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
                // Rounds each crossing to the first pixel whose centre is at or beyond it.
                // Crossings at 1.2 and 3.5 fill pixels 1 and 2: pixel 3 has its centre on the
                // right edge and is left to a neighbouring shape.
                Span(int(std::ceil(xs[i] - 0.5)), int(std::ceil(xs[i + 1] - 0.5)), y,
                     ColorToRGB(brush.Color));
            }
        }
    }
    std::vector<TPoint> closed = pts;
    // Line leaves out its end point, but the next edge starts there, so going back to the first
    // point draws each corner. An open Polyline lacks its last point.
    closed.push_back(pts.front());
    Polyline(closed, pen);
}

void NullCanvas::Polyline(const std::vector<TPoint>& pts, const TPen& pen) {
    for (std::size_t i = 1; i < pts.size(); ++i) {
        Line(pts[i - 1], pts[i], pen);
    }
}

void NullCanvas::Gradient(const TRect& r, TColor from, TColor to, bool vertical) {
    const std::uint32_t a = ColorToRGB(from), b = ColorToRGB(to);
    // One less than the length, so the last pixel is exactly the second colour: 5 pixels make 4
    // steps, and the fifth is 4/4. A length of 1 shows the first colour.
    const int steps = std::max((vertical ? r.Height() : r.Width()) - 1, 1);
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            Plot(x, y, Mix(a, b, vertical ? y - r.top : x - r.left, steps));
        }
    }
}

// alpha runs from 0, which keeps the colour beneath, to 255, which replaces it. The pixels come
// out opaque even where the image was transparent.
void NullCanvas::Blend(const TRect& r, TColor c, int alpha) {
    const std::uint32_t over = ColorToRGB(c);
    const TRect v = Visible();
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const int ix = x + origin_.x, iy = y + origin_.y;
            if (v.Contains({ix, iy})) {
                image_.At(ix, iy) = kOpaque | Mix(image_.At(ix, iy), over, alpha, 255);
            }
        }
    }
}

TSize NullCanvas::TextExtent(const std::string& text, const TFont& font, bool) {
    return MeasureText(font, text);
}

namespace {
// The headless backend has every family, each with a bold of its own.
class AnyFace final : public TFaceFacts {
public:
    bool OwnBold(std::string_view) const override { return true; }
};
} // namespace

// Records the rectangle in the image's pixels without applying the clip, so text that lies outside
// the visible area is listed too. The first family is read unchecked: FaceFor has to give at least
// one.
void NullCanvas::Text(const TRect& r, const std::string& text, const TFont& font, TTextFlags flags,
                      const TBrush&) {
    const TFace face = FaceFor(font.Name(), font.Style(), text, AnyFace());
    texts_.push_back({TRect::FromSize(r.left + origin_.x, r.top + origin_.y, r.Width(), r.Height()),
                      text, face.families.front(), font.Height(), font.Style(), font.Color(),
                      flags});
}

void NullCanvas::FocusRect(const TRect& r) {
    // Dotted, every other pixel, in black.
    for (int x = r.left; x < r.right; x += 2) {
        Plot(x, r.top, 0);
        // The right and bottom of a rectangle lie just outside it, so its last row and column are
        // one less.
        Plot(x, r.bottom - 1, 0);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        Plot(r.left, y, 0);
        Plot(r.right - 1, y, 0);
    }
}

// Scales by picking the nearest source pixel and lays it over the image. The empty sizes are
// turned away first because the target's size is a divisor.
void NullCanvas::Image(const TRect& target, const backend::ImageImpl& image) {
    const auto& src = static_cast<const NullImage&>(image);
    if (src.Width() <= 0 || src.Height() <= 0 || target.Width() <= 0 || target.Height() <= 0) {
        return;
    }
    const TRect v = Visible();
    for (int y = 0; y < target.Height(); ++y) {
        for (int x = 0; x < target.Width(); ++x) {
            const int ix = target.left + x + origin_.x, iy = target.top + y + origin_.y;
            if (!v.Contains({ix, iy})) {
                continue;
            }
            const std::uint32_t p =
                src.At(x * src.Width() / target.Width(), y * src.Height() / target.Height());
            const int alpha = int(p >> 24);
            std::uint32_t& dst = image_.At(ix, iy);
            // Premultiplied: the picture's colour plus what shows through it.
            std::uint32_t out = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int s = int(p >> shift & 0xFF), d = int(dst >> shift & 0xFF);
                // With s 100, alpha 128 and d 200 this gives 100 + 200 * 127 / 255 = 199. The cap
                // keeps a colour brighter than its alpha allows from spilling into the next
                // channel.
                out |= std::uint32_t(std::min(255, s + d * (255 - alpha) / 255)) << shift;
            }
            const int da = int(dst >> 24);
            dst = std::uint32_t(std::min(255, alpha + da * (255 - alpha) / 255)) << 24 | out;
        }
    }
}

// Replaces the previous clip and does not narrow it further; only bounds_ limits how far it can
// reach.
void NullCanvas::Clip(const TRect& r) {
    clip_ = Intersect(
        bounds_, TRect::FromSize(r.left + origin_.x, r.top + origin_.y, r.Width(), r.Height()));
}

// Takes the image's own coordinates, without origin_ or the clip. Outside the image it answers 0,
// the same as black.
std::uint32_t NullCanvas::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= image_.Width() || y >= image_.Height()) {
        return 0;
    }
    return image_.At(x, y) & 0x00FFFFFFu;
}

} // namespace forms::null

namespace forms::backend {

std::unique_ptr<ImageImpl> DecodeImage(std::span<const std::uint8_t> bytes) {
    if (!png::HasSignature(bytes)) {
        return nullptr; // the descriptions' pictures are PNGs
    }
    png::Image decoded;
    if (!png::Decode(bytes, decoded)) {
        return nullptr;
    }
    auto image = std::make_unique<null::NullImage>(decoded.width, decoded.height);
    // Takes the place of the zeroed vector the constructor made, so it must hold width times
    // height pixels in NullImage's layout, which At indexes unchecked.
    image->pixels = std::move(decoded.pixels);
    return image;
}

// Sizes below 1 become 1, so a created image has at least one pixel.
std::unique_ptr<ImageImpl> CreateImage(int width, int height) {
    return std::make_unique<null::NullImage>(std::max(width, 1), std::max(height, 1));
}

std::unique_ptr<CanvasImpl> CreateImageCanvas(ImageImpl& image) {
    return std::make_unique<null::NullCanvas>(static_cast<null::NullImage&>(image));
}

namespace {
// Highest byte first, as PNG stores its numbers.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(std::uint8_t(v >> shift));
    }
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& body) {
    Put32(out, std::uint32_t(body.size()));
    // The checksum covers the type and the body but not the length before them, while the length
    // counts the body alone.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, png::Crc32(out.data() + start, out.size() - start));
}
} // namespace

// Uncompressed (stored) DEFLATE blocks: a valid PNG that needs no compressor.
bool SavePng(const ImageImpl& image, std::vector<std::uint8_t>& out) {
    const auto& img = static_cast<const null::NullImage&>(image);
    std::vector<std::uint8_t> raw;
    raw.reserve(std::size_t(img.Height()) * (std::size_t(img.Width()) * 4 + 1));
    for (int y = 0; y < img.Height(); ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < img.Width(); ++x) {
            const std::uint32_t p = img.At(x, y);
            const unsigned a = p >> 24;
            for (int shift = 16; shift >= 0; shift -= 8) {
                const unsigned c = p >> shift & 0xFF;
                // PNG wants colours not multiplied by alpha: a stored 64 at alpha 128 becomes 64 *
                // 255 / 128 = 127. Alpha 0 has no colour to recover and would divide by zero.
                raw.push_back(std::uint8_t(a == 0 ? 0 : std::min(255u, c * 255 / a)));
            }
            raw.push_back(std::uint8_t(a));
        }
    }
    std::vector<std::uint8_t> z{0x78, 0x01};
    // Adler-32 over the raw bytes, which the zlib stream must end with.
    std::uint32_t s1 = 1, s2 = 0;
    for (std::uint8_t b : raw) {
        s1 = (s1 + b) % 65521;
        s2 = (s2 + s1) % 65521;
    }
    // A stored block's length has 16 bits, so 70000 bytes go out as blocks of 65535 and 4465, and
    // only the last carries the final mark. The test for at == 0 lets an image without rows still
    // write one empty final block.
    for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        z.push_back(at + n >= raw.size() ? 1 : 0);
        // Length and its complement go low byte first, unlike PNG's own numbers and the Adler sum.
        z.push_back(std::uint8_t(n));
        z.push_back(std::uint8_t(n >> 8));
        z.push_back(std::uint8_t(~n));
        z.push_back(std::uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + n));
        if (raw.empty()) {
            break;
        }
    }
    Put32(z, (s2 << 16) | s1);
    out.assign({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    std::vector<std::uint8_t> header;
    Put32(header, std::uint32_t(img.Width()));
    Put32(header, std::uint32_t(img.Height()));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", z);
    PutChunk(out, "IEND", {});
    return true;
}

} // namespace forms::backend
