/*
 * Chooses font faces, holds fonts and pictures, and passes drawing on to a backend. Font setters
 * report a change only when a value really differs; pictures have their headers checked on loading
 * and their pixels decoded on first use. A canvas keeps the pen, brush, font and current position
 * and hands them to its CanvasImpl as each call needs them. A bitmap owns an image and makes a
 * canvas for it on demand. Saving drops that canvas before the image is encoded.
 */
#include "forms/graphics.h"

#include "forms/backend.h"
#include "forms/png.h"
#include "forms/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace forms {

namespace {
constexpr std::pair<std::string_view, TFontCharset> kCharsets[] = {
    {"ANSI_CHARSET", charset::Ansi},     {"DEFAULT_CHARSET", charset::Default},
    {"SYMBOL_CHARSET", charset::Symbol}, {"HEBREW_CHARSET", charset::Hebrew},
    {"ARABIC_CHARSET", charset::Arabic}, {"OEM_CHARSET", charset::Oem},
};
} // namespace

// Matches exactly, including case. For an unknown name it returns false and leaves charset as it
// was.
bool IdentToCharset(std::string_view name, TFontCharset& charset) {
    for (const auto& [n, c] : kCharsets) {
        if (n == name) {
            charset = c;
            return true;
        }
    }
    return false;
}

namespace {

constexpr std::string_view kPersianStandIn = "Noto Sans Arabic UI";
constexpr std::string_view kLatinStandIn = "DejaVu Sans";

// The face with a real bold for the text's script.
std::string_view BoldStandInFor(std::string_view utf8) {
    if (utf8.empty()) {
        return kPersianStandIn;
    }
    // Arabic-script letters are two bytes from 0xD8 to 0xDB, or three bytes from 0xEF 0xAD/B*.
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // These lead bytes span U+0600 to U+06FF. Continuation bytes lie between 0x80 and 0xBF, so
        // scanning without decoding cannot mistake the middle of a character for one of them. A
        // single such letter decides for the whole text.
        if (b >= 0xD8 && b <= 0xDB) {
            return kPersianStandIn;
        }
        if (b == 0xEF && i + 1 < utf8.size()) {
            const auto c = static_cast<unsigned char>(utf8[i + 1]);
            // After 0xEF these second bytes span U+FB40 to U+FDFF and U+FE40 to U+FEFF; 0xB8, left
            // out, would be U+FE00 to U+FE3F.
            if ((c >= 0xAD && c <= 0xB7) || (c >= 0xB9 && c <= 0xBB)) {
                return kPersianStandIn;
            }
        }
    }
    return kLatinStandIn;
}

// Whether Noto Sans Arabic UI has every character of the text: Arabic script, digits, spaces and
// a few marks.
bool CoveredByPersianStandIn(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const std::size_t n = DecodeUtf8(utf8, i, c);
        if (n == 0) {
            return false; // drawn as a replacement character, which the face lacks
        }
        i += n;
        // The range from U+200B to U+2011 includes the zero-width non-joiner, which Persian
        // spelling uses inside words. An empty text never gets here and counts as covered.
        const bool covered = c == U' ' || c == U'!' || (c >= U',' && c <= U'.') ||
                             (c >= U'0' && c <= U':') || c == 0xA0 || c == 0xAB || c == 0xBB ||
                             (c >= 0x600 && c <= 0x6FF) || (c >= 0xFB50 && c <= 0xFDFF) ||
                             (c >= 0xFE70 && c <= 0xFEFC) || (c >= 0x200B && c <= 0x2011);
        if (!covered) {
            return false;
        }
    }
    return true;
}

} // namespace

// The family must match exactly. The views returned point at string constants, so they stay valid
// after the call.
std::vector<std::string_view> StandInsFor(std::string_view family) {
    // Noto Sans Arabic UI has the Persian letters and the digits; Noto Sans and DejaVu Sans the
    // Latin ones.
    if (family == "Tahoma") {
        return {kPersianStandIn, "Noto Sans", kLatinStandIn};
    }
    // The list for Tahoma is repeated here after Tahoma itself, so a change to one list usually
    // belongs in both.
    if (family == "MS Sans Serif" || family == "MS Shell Dlg") {
        return {"Tahoma", kPersianStandIn, "Noto Sans", kLatinStandIn};
    }
    return {};
}

TFace FaceFor(std::string_view family, TFontStyles style, std::string_view text,
              const TFaceFacts& facts) {
    const bool bold = (style & fsBold) != 0;
    const std::string_view standIn = BoldStandInFor(text);
    const bool persian = !text.empty() && standIn == kPersianStandIn;
    if (bold || persian) {
        const bool ownBold = facts.OwnBold(family);
        if (((bold && !ownBold) || (persian && !facts.PersianRegular(family))) &&
            facts.OwnBold(standIn)) {
            // Bold "OK" in a family without its own bold gives DejaVu Sans, alone. With a Persian
            // word added it gives Noto Sans Arabic UI, then DejaVu Sans, and alone is false
            // because "O" is not covered.
            TFace face;
            face.families.emplace_back(standIn);
            if (standIn != kLatinStandIn) {
                face.families.emplace_back(kLatinStandIn); // the Latin letters it lacks
            }
            // The stand-in draws alone where it has every character (Noto Sans Arabic UI lacks
            // Latin letters); a control's text is not known here, and the interface's are
            // Persian.
            face.alone = standIn == kLatinStandIn || CoveredByPersianStandIn(text);
            return face;
        }
    }
    return {{std::string(family)}, facts.Alone(family)};
}

// Built on the first call and shared afterwards. It ties property names to the setters, so values
// applied through it also report changes.
const ClassInfo& TFont::StaticClassInfo() {
    static const ClassInfo info = ClassBuilder<TFont>("TFont", &TPersistent::StaticClassInfo())
                                      .Property("Name", &TFont::SetName)
                                      .Property("Height", &TFont::SetHeight)
                                      .Property("Size", &TFont::SetSize)
                                      .Color("Color", &TFont::SetColor)
                                      .Flags<TFontStyle>("Style", &TFont::SetStyle)
                                      .Custom("Charset",
                                              [](TFont& f, const formtext::Value& v) {
                                                  // Charset may be given as a number, with 0 and 255
                                                  // passed as its limits, or as one of the names in
                                                  // kCharsets.
                                                  if (v.kind == formtext::Value::Kind::Integer) {
                                                      f.SetCharset(convert::Integer(v, 0, 255));
                                                      return;
                                                  }
                                                  TFontCharset c = charset::Default;
                                                  if (!IdentToCharset(convert::Ident(v), c)) {
                                                      convert::BadIdent("charset", v.text);
                                                  }
                                                  f.SetCharset(c);
                                              })
                                      .Ignored("Pitch", formtext::Value::Kind::Identifier)
                                      .Build();
    return info;
}

TFont::TFont() = default;

void TFont::Changed() {
    // Calling an empty std::function throws, and a font without a listener is normal.
    if (OnChange) {
        OnChange();
    }
}

// Setting the same value again does nothing, which spares the listener needless work. The other
// setters keep the same rule.
void TFont::SetName(const std::string& name) {
    if (name_ != name) {
        name_ = name;
        Changed();
    }
}

void TFont::SetHeight(int height) {
    if (height_ != height) {
        height_ = height;
        Changed();
    }
}

int TFont::Size() const {
    // The sign is turned because character heights are stored as negative numbers: -11 gives 11 *
    // 72 / 96 = 8.25, so 8 points.
    return static_cast<int>(std::lround(-height_ * 72.0 / kPixelsPerInch));
}

void TFont::SetSize(int points) {
    // 8 points give 10.67 pixels, so -11. Heights do not all survive the trip through points: -10
    // is 7.5, rounded to 8 points, which comes back as -11. The change is reported by SetHeight.
    SetHeight(-static_cast<int>(std::lround(points * double(kPixelsPerInch) / 72.0)));
}

void TFont::SetColor(TColor color) {
    if (color_ != color) {
        color_ = color;
        Changed();
    }
}

void TFont::SetStyle(TFontStyles style) {
    if (style_ != style) {
        style_ = style;
        Changed();
    }
}

void TFont::SetCharset(TFontCharset charset) {
    if (charset_ != charset) {
        charset_ = charset;
        Changed();
    }
}

// OnChange is not copied, as the listener belongs to this font's owner. It is called once, after
// all fields are set, so it never sees a half-copied font.
void TFont::Assign(const TFont& other) {
    if (*this == other) {
        return;
    }
    name_ = other.name_;
    height_ = other.height_;
    color_ = other.color_;
    style_ = other.style_;
    charset_ = other.charset_;
    Changed();
}

// Compares every value Assign copies. A new field must be added to both, or Assign could return
// early and miss a difference in it.
bool TFont::operator==(const TFont& o) const {
    return name_ == o.name_ && height_ == o.height_ && color_ == o.color_ && style_ == o.style_ &&
           charset_ == o.charset_;
}

const ClassInfo& TPicture::StaticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TPicture>("TPicture", &TPersistent::StaticClassInfo())
            .Property("Data", &TPicture::LoadFromBytes)
            .Build();
    return info;
}

TPicture::TPicture() = default;
// Defined here because deleting the decoded image needs the complete ImageImpl, which the header
// only declares.
TPicture::~TPicture() = default;

namespace {

// Needs four readable bytes at p. Reading byte by byte works on any machine order and alignment,
// and widening first keeps the shift by 24 out of signed int.
std::uint32_t BigEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
std::uint32_t LittleEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

// The size a PNG declares, once its chunk structure and checksums hold; {0, 0} otherwise.
TSize PngSize(std::span<const std::uint8_t> b) {
    if (!png::HasSignature(b)) {
        return {};
    }
    TSize size;
    bool first = true;
    png::Chunk chunk;
    for (std::size_t at = png::kFirstChunk; png::NextChunk(b, at, chunk);) {
        const bool ihdr = chunk.Is("IHDR");
        // One test for two rules: the first chunk must be IHDR, and no later one may be. The
        // length of 13 also keeps the two reads below inside the chunk.
        if (first != ihdr || (ihdr && chunk.body.size() != 13)) {
            return {};
        }
        if (ihdr) {
            // Width, then height. A value above the int range turns negative here and is refused
            // at IEND.
            size = {static_cast<int>(BigEndian32(chunk.body.data())),
                    static_cast<int>(BigEndian32(chunk.body.data() + 4))};
        }
        first = false;
        if (chunk.Is("IEND")) {
            // Only reaching IEND yields a size; leaving the loop without it means the data is
            // broken or cut short. What follows IEND is not looked at.
            return size.cx > 0 && size.cy > 0 ? size : TSize{};
        }
    }
    return {};
}

// The size a Windows bitmap declares, once its headers fit the data; {0, 0} otherwise.
TSize BmpSize(std::span<const std::uint8_t> b) {
    // 26 bytes are the 14-byte file header and the smallest info header of 12. They cover every
    // fixed offset read below and keep b.size() - 14 from wrapping.
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') {
        return {};
    }
    // Offset 10 holds where the pixels start, offset 14 the length of the info header.
    const std::uint32_t pixels = LittleEndian32(&b[10]), header = LittleEndian32(&b[14]);
    if (header < 12 || header > b.size() - 14 || pixels >= b.size()) {
        return {};
    }
    int w = 0, h = 0;
    // The 12-byte header stores 16-bit sizes, the longer ones signed 32-bit sizes. Bytes 80 02
    // (hex) give 0x0280, a width of 640.
    if (header == 12) {
        w = b[18] | b[19] << 8;
        h = b[20] | b[21] << 8;
    } else {
        w = static_cast<std::int32_t>(LittleEndian32(&b[18]));
        h = static_cast<std::int32_t>(LittleEndian32(&b[22]));
    }
    h = h < 0 ? -h : h;
    return w > 0 && h > 0 ? TSize{w, h} : TSize{};
}

} // namespace

void TPicture::LoadFromBytes(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) {
        data_.clear();
        size_ = {};
    } else {
        // Examined before anything is stored, so refused data leaves the old picture whole. A
        // width of 0 means "not this format", since both functions return either two positive
        // sizes or none.
        TSize size = PngSize(bytes);
        if (size.cx == 0) {
            size = BmpSize(bytes);
        }
        if (size.cx == 0) {
            throw EFormsError("picture data is not a PNG or BMP image");
        }
        data_ = bytes;
        size_ = size;
    }
    // The old pixels go before OnChange is called, so a listener that draws at once gets the new
    // picture.
    image_.reset();
    decoded_ = false;
    if (OnChange) {
        OnChange();
    }
}

const backend::ImageImpl* TPicture::Image() const {
    if (!decoded_ && !data_.empty()) {
        // Set before decoding, so data the backend cannot decode is tried once and not at every
        // draw. The picture keeps ownership of the image; the pointer returned ends with the next
        // successful load.
        decoded_ = true;
        image_ = backend::DecodeImage(data_);
    }
    return image_.get();
}

// Takes ownership of impl, which must not be null: the drawing methods use it unchecked.
TCanvas::TCanvas(std::unique_ptr<backend::CanvasImpl> impl) : impl_(std::move(impl)) {}
TCanvas::~TCanvas() = default;

void TCanvas::FillRect(const TRect& r) {
    if (Brush.Style != TBrushStyle::bsClear) {
        impl_->FillRect(r, Brush.Color);
    }
}

void TCanvas::FrameRect(const TRect& r) {
    // In an empty rectangle the strips below would fall outside r: with no width, right - 1 lies
    // left of left.
    if (r.Width() <= 0 || r.Height() <= 0) {
        return;
    }
    // Four strips one pixel thick. For {0, 0, 10, 5} they are rows 0 and 4 and columns 0 and 9.
    // Unlike FillRect, this ignores Brush.Style.
    impl_->FillRect({r.left, r.top, r.right, r.top + 1}, Brush.Color);
    impl_->FillRect({r.left, r.bottom - 1, r.right, r.bottom}, Brush.Color);
    impl_->FillRect({r.left, r.top, r.left + 1, r.bottom}, Brush.Color);
    impl_->FillRect({r.right - 1, r.top, r.right, r.bottom}, Brush.Color);
}

void TCanvas::Rectangle(const TRect& r) {
    impl_->Rectangle(r, Pen, Brush);
}
void TCanvas::RoundRect(const TRect& r, int rx, int ry) {
    impl_->RoundRect(r, rx, ry, Pen, Brush);
}
void TCanvas::MoveTo(int x, int y) {
    pen_pos_ = {x, y};
}

void TCanvas::LineTo(int x, int y) {
    impl_->Line(pen_pos_, {x, y}, Pen);
    // The end becomes the next start, so successive calls draw a connected line.
    pen_pos_ = {x, y};
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    impl_->Polygon(points, Pen, Brush);
}
void TCanvas::Polyline(const std::vector<TPoint>& points) {
    impl_->Polyline(points, Pen);
}
void TCanvas::Ellipse(const TRect& r) {
    impl_->Ellipse(r, Pen, Brush);
}

void TCanvas::GradientFill(const TRect& r, TColor from, TColor to, bool vertical) {
    impl_->Gradient(r, from, to, vertical);
}

void TCanvas::BlendRect(const TRect& r, TColor c, int alpha) {
    // Alpha of 0 or less draws nothing, and values above 255 count as 255.
    if (alpha > 0 && r.Width() > 0 && r.Height() > 0) {
        impl_->Blend(r, c, std::min(alpha, 255));
    }
}

TSize TCanvas::TextExtent(const std::string& text) {
    // Without flags to look at, the direction is taken from the text alone.
    return impl_->TextExtent(text, Font, IsRightToLeft(text));
}

void TCanvas::TextRect(const TRect& r, const std::string& text, TTextFlags flags) {
    // The flag is only ever added, so a caller can still ask for right to left on Latin text.
    if (IsRightToLeft(text)) {
        flags |= tfRtlReading;
    }
    impl_->Text(r, text, Font, flags, Brush);
}

void TCanvas::DrawFocusRect(const TRect& r) {
    impl_->FocusRect(r);
}

void TCanvas::Draw(int x, int y, const TPicture& picture) {
    // The first draw triggers the decoding. An empty or undecodable picture draws nothing, without
    // an error.
    if (const backend::ImageImpl* image = picture.Image()) {
        impl_->Image(TRect::FromSize(x, y, picture.Width(), picture.Height()), *image);
    }
}

void TCanvas::StretchDraw(const TRect& r, const TPicture& picture) {
    if (const backend::ImageImpl* image = picture.Image()) {
        impl_->Image(r, *image);
    }
}

void TCanvas::SetClipRect(const TRect& r) {
    impl_->Clip(r);
}
void TCanvas::SetAntialiasing(bool on) {
    impl_->Antialias(on);
}
std::uint32_t TCanvas::Pixel(int x, int y) const {
    return impl_->Pixel(x, y);
}
double TCanvas::PixelRatio() const {
    return impl_->Scale();
}
void TCanvas::SetDevicePixels(bool on) {
    impl_->DevicePixels(on);
}

// canvas_ is declared after image_ and so is destroyed first, while the image it paints on still
// exists.
TBitmap::TBitmap(int width, int height)
    : width_(width), height_(height), image_(backend::CreateImage(width, height)) {}

TBitmap::~TBitmap() = default;

// The canvas is reused until SavePng destroys it. Do not keep the reference across a save; the
// next call makes a new canvas with default pen, brush, font and position.
TCanvas& TBitmap::Canvas() {
    if (!canvas_) {
        canvas_ = std::make_unique<TCanvas>(backend::CreateImageCanvas(*image_));
    }
    return *canvas_;
}

std::uint32_t TBitmap::Pixel(int x, int y) const {
    if (canvas_) {
        return canvas_->Pixel(x, y);
    }
    // Without a canvas, one is made for the read and kept, so this const method can change
    // canvas_.
    TBitmap& self = const_cast<TBitmap&>(*this);
    return self.Canvas().Pixel(x, y);
}

std::vector<std::uint8_t> TBitmap::SavePng() const {
    std::vector<std::uint8_t> out;
    // Painting in progress must reach the image first.
    const_cast<TBitmap&>(*this).canvas_.reset();
    backend::SavePng(*image_, out);
    return out;
}

bool TBitmap::SaveToFile(const std::string& path) const {
    // Encoded before the file is opened, so a failed encoding, seen as an empty result, leaves an
    // existing file untouched.
    const std::vector<std::uint8_t> png = SavePng();
    if (png.empty()) {
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose comes first in the expression so that the file is closed even after a short write.
    // Its result counts too, since buffered bytes may fail only then.
    return std::fclose(f) == 0 && ok;
}

} // namespace forms
