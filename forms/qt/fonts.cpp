// Font choice. The descriptions ask for Tahoma (and MS Sans Serif as a form's default). Debian's
// fonts-wine ships a free Tahoma with Arabic and Persian glyphs and Arabic shaping tables, but in
// wine's own folder, which fontconfig does not search: we load it from there. Only the regular
// face: that package's bold face has regular-weight Latin letters and digits. Made bold by Qt, a
// face gains a fixed amount, which at 200% is regular weight; so bold text comes from a face with
// a real bold (forms::BoldStandInFor). Where Tahoma is missing, Noto Sans Arabic UI
// (fonts-noto-ui-core) and then DejaVu Sans stand in; Qt's own per-character fallback covers
// whatever a family lacks. A file that is there but damaged (cut short, say) is treated as
// missing: the toolkit would take it, and every text would draw blank.
#include "forms/qt/convert.h"

#include <QFile>
#include <QFontDatabase>
#include <QRawFont>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace forms::qt {
namespace {

QStringList& Substitutes() {
    static QStringList list;
    return list;
}

// The faces loaded from their files by RegisterFonts.
QStringList& Loaded() {
    static QStringList list;
    return list;
}

std::uint32_t BigEndian(const QByteArray& b, qsizetype at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
    }
    return v;
}

// Whether every table the font's directory lists lies within the file: a file cut short loses
// the last of them. Reading the directory costs nothing beside rendering outlines to see them.
bool TablesWhole(const QByteArray& b) {
    if (b.size() < 12) {
        return false;
    }
    const std::uint32_t version = BigEndian(b, 0, 4);
    if (version != 0x00010000u && version != 0x4F54544Fu /* OTTO */ &&
        version != 0x74727565u /* true */) {
        return false;
    }
    const std::uint32_t tables = BigEndian(b, 4, 2);
    if (tables == 0 || b.size() < 12 + 16 * qsizetype(tables)) {
        return false;
    }
    for (std::uint32_t i = 0; i < tables; ++i) {
        const qsizetype entry = 12 + 16 * qsizetype(i);
        const std::uint64_t offset = BigEndian(b, entry + 8, 4),
                            length = BigEndian(b, entry + 12, 4);
        if (offset + length > std::uint64_t(b.size())) {
            return false;
        }
    }
    return true;
}

// The file's bytes when it is a whole Tahoma with the interface's letters; empty otherwise.
QByteArray UsableFontData(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = f.readAll();
    if (!TablesWhole(bytes)) {
        return {};
    }
    QRawFont font;
    font.loadFromData(bytes, 16, QFont::PreferDefaultHinting);
    if (!font.isValid() || font.familyName() != "Tahoma") {
        return {};
    }
    // The letters of the Persian interface, with the Arabic forms it shares, digits and Latin.
    static const QString letters =
        QString::fromUtf8("ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهیيكئآ۰۱۲۳۴۵۶۷۸۹") +
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz'.-";
    const QList<quint32> glyphs = font.glyphIndexesForString(letters);
    if (glyphs.size() != letters.size() ||
        std::find(glyphs.begin(), glyphs.end(), 0u) != glyphs.end()) {
        return {};
    }
    return bytes;
}

} // namespace

bool FontFileUsable(const QString& file) {
    return !UsableFontData(file).isEmpty();
}

void RegisterFonts() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    QString folder = "/usr/share/wine/fonts";
    if (const char* dir = std::getenv("FORMS_FONT_DIR"); dir != nullptr && *dir != '\0') {
        folder = QString::fromLocal8Bit(dir);
    }
    if (const QByteArray data = UsableFontData(folder + "/tahoma.ttf"); !data.isEmpty()) {
        const int id = QFontDatabase::addApplicationFontFromData(data);
        if (id >= 0) {
            Loaded() = QFontDatabase::applicationFontFamilies(id);
        }
    }
    Substitutes() = {"Noto Sans Arabic UI", "Noto Sans", "DejaVu Sans"};
    QFont::insertSubstitutions("Tahoma", Substitutes());
    QFont::insertSubstitutions("MS Sans Serif", QStringList{"Tahoma"} + Substitutes());
    QFont::insertSubstitutions("MS Shell Dlg", QStringList{"Tahoma"} + Substitutes());
}

namespace {

// Whether Noto Sans Arabic UI has every character of the text: Arabic script, digits, spaces and
// a few marks.
bool CoveredByPersianStandIn(std::string_view utf8) {
    for (const char32_t c : QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toUcs4()) {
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

QFont ToQFont(const TFont& font, std::string_view text) {
    QFont f(ToQString(font.Name()));
    // A name that stands for a face we loaded (MS Sans Serif for Tahoma) is that face.
    if (const QStringList names = QFont::substitutes(f.family());
        !Loaded().contains(f.family(), Qt::CaseInsensitive) && !names.isEmpty() &&
        Loaded().contains(names.first(), Qt::CaseInsensitive)) {
        f.setFamily(names.first());
    }
    bool alone = Loaded().contains(f.family(), Qt::CaseInsensitive);
    // Set, not resolved against the parent's: a child would take a bold stand-in's list.
    f.setFamilies({f.family()});
    // The faces loaded from their files are the free Tahoma's regular alone: bold has no face.
    if ((font.Style() & fsBold) && alone) {
        const QString standIn = ToQString(std::string(BoldStandInFor(text)));
        // DejaVu Sans after the Persian face: Latin letters that it lacks.
        f.setFamilies(standIn == "DejaVu Sans" ? QStringList{standIn}
                                               : QStringList{standIn, "DejaVu Sans"});
        // The stand-in draws alone where it has every character (Noto Sans Arabic UI lacks
        // Latin letters); a control's text is not known here, and the interface's are Persian.
        alone = standIn == "DejaVu Sans" || CoveredByPersianStandIn(text);
    }
    const int h = font.Height();
    // Negative heights are the em size in pixels; positive ones include the internal leading.
    f.setPixelSize(std::max(1, h < 0 ? -h : h * 4 / 5));
    f.setBold(font.Style() & fsBold);
    f.setItalic(font.Style() & fsItalic);
    f.setUnderline(font.Style() & fsUnderline);
    f.setStrikeOut(font.Style() & fsStrikeOut);
    // The interface's texts are covered by the face loaded for them (a test checks it), so that
    // face draws alone: looking up fallback faces for each font and script is a good part of the
    // start-up. A face we did not load ourselves may need them; an edit merges them in when a
    // pasted character asks for it.
    if (alone) {
        f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoFontMerging));
    } else {
        f.setStyleStrategy(QFont::PreferAntialias);
    }
    return f;
}

} // namespace forms::qt
