// Fonts: the GDI font for a font description, with a face that has a real bold where the one
// asked for has none.
#include "forms/win32/win32.h"

#include <map>
#include <string>
#include <tuple>
#include <utility>

namespace forms::win32 {

namespace {

int CALLBACK NoteBoldFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM found) {
    if (lf->lfWeight >= FW_BOLD) {
        *reinterpret_cast<bool*>(found) = true;
    }
    return 1;
}

// Whether the system has a bold face of `family` of its own, not one GDI makes from the regular.
bool HasBoldFace(const std::wstring& family) {
    static std::map<std::wstring, bool> known;
    if (auto it = known.find(family); it != known.end()) {
        return it->second;
    }
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    family.copy(lf.lfFaceName, LF_FACESIZE - 1);
    bool found = false;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(dc, &lf, NoteBoldFace, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return known[family] = found;
}

// Under Wine the free Tahoma, the face without a bold of its own, loses the dots of small Persian
// letters (drawn whole by FreeType elsewhere): its regular does not draw them either.
class SystemFaces final : public TFaceFacts {
public:
    bool OwnBold(std::string_view family) const override { return HasBoldFace(Widen(family)); }
    bool PersianRegular(std::string_view family) const override { return OwnBold(family); }
};

} // namespace

HFONT FontFor(const TFont& font, std::string_view text) {
    const unsigned s = font.Style();
    // Which face draws the text is the library's to say; GDI takes the first.
    const std::wstring face = Widen(FaceFor(font.Name(), s, text, SystemFaces()).families.front());
    using Key = std::tuple<std::wstring, int, unsigned, int>;
    static std::map<Key, HFONT> fonts;
    Key key{face, font.Height(), s, font.Charset()};
    if (auto it = fonts.find(key); it != fonts.end()) {
        return it->second;
    }
    // Antialiased from outlines at every size: the default quality lets GDI draw small text from
    // a font's bitmap strikes, or unsmoothed where the font's own table says so.
    HFONT f = CreateFontW(font.Height(), 0, 0, 0, (s & fsBold) ? FW_BOLD : FW_NORMAL,
                          (s & fsItalic) != 0, (s & fsUnderline) != 0, (s & fsStrikeOut) != 0,
                          BYTE(font.Charset()), OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                          ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    if (f == nullptr) {
        f = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    fonts.emplace(std::move(key), f);
    return f;
}

} // namespace forms::win32
