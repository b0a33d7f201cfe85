// Font choice. The descriptions ask for Tahoma (and MS Sans Serif as a form's default). Debian's
// fonts-wine ships a free Tahoma with Arabic and Persian glyphs and Arabic shaping tables, but in
// wine's own folder, which fontconfig does not search: we load it from there. Only the regular
// face: that package's bold face has regular-weight Latin letters and digits. Made bold by Qt, a
// face gains a fixed amount, which at 200% is regular weight; so bold text comes from a face with
// a real bold (forms::FaceFor decides which). Where Tahoma is missing, Noto Sans Arabic UI
// (fonts-noto-ui-core) and then DejaVu Sans stand in; Qt's own per-character fallback covers
// whatever a family lacks. A file that is there but damaged (cut short, say) is treated as
// missing: the toolkit would take it, and every text would draw blank.
#include "forms/qt/convert.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace forms::qt {
namespace {

// The faces loaded from their files by RegisterFonts.
QStringList& Loaded() {
    static QStringList list;
    return list;
}

// Just enough of the font file format to tell whether a file is a whole Tahoma with the
// interface's letters before the toolkit is given it: opening the face to ask costs as much as a
// good part of the start-up. Every read is checked against the file's end.
class FontFile {
public:
    explicit FontFile(const QByteArray& bytes) : b_(bytes) {}

    // Whether every table the directory lists lies within the file: a file cut short loses the
    // last of them.
    bool TablesWhole() const {
        const std::uint32_t version = U(0, 4);
        if (version != 0x00010000u && version != 0x4F54544Fu /* OTTO */ &&
            version != 0x74727565u /* true */) {
            return false;
        }
        const std::uint32_t tables = U(4, 2);
        if (tables == 0 || !Has(12, 16 * qsizetype(tables))) {
            return false;
        }
        for (std::uint32_t i = 0; i < tables; ++i) {
            const qsizetype entry = 12 + 16 * qsizetype(i);
            if (!Has(U(entry + 8, 4), U(entry + 12, 4))) {
                return false;
            }
        }
        return true;
    }

    // The family name among the Windows names (UTF-16), in US English where there is one; empty
    // when there is none.
    QString Family() const {
        const qsizetype name = Table("name");
        const std::uint32_t count = U(name + 2, 2);
        const qsizetype strings = name + U(name + 4, 2);
        QString family;
        for (std::uint32_t i = 0; name >= 0 && i < count; ++i) {
            const qsizetype record = name + 6 + 12 * qsizetype(i);
            const std::uint32_t platform = U(record, 2), language = U(record + 4, 2);
            const qsizetype length = U(record + 8, 2), at = strings + U(record + 10, 2);
            if (platform != 3 || U(record + 6, 2) != 1 || length % 2 != 0 || !Has(at, length) ||
                (!family.isEmpty() && language != 0x409)) {
                continue;
            }
            family.clear();
            for (qsizetype k = 0; k < length; k += 2) {
                family += QChar(char16_t(U(at + k, 2)));
            }
            if (language == 0x409) {
                break;
            }
        }
        return family;
    }

    // Whether the Windows character map gives every character of `text` a glyph.
    bool Maps(const QString& text) const {
        const qsizetype cmap = Table("cmap");
        const std::uint32_t count = U(cmap + 2, 2);
        for (std::uint32_t i = 0; cmap >= 0 && i < count; ++i) {
            const qsizetype record = cmap + 4 + 8 * qsizetype(i);
            const qsizetype sub = cmap + U(record + 4, 4);
            if (U(record, 2) == 3 && U(record + 2, 2) == 1 && U(sub, 2) == 4) {
                return std::all_of(text.begin(), text.end(),
                                   [&](QChar c) { return Glyph4(sub, c.unicode()) != 0; });
            }
        }
        return false;
    }

    // Whether each character's glyph has its outline, whole and within the font's bounds: a file
    // whose table directory is whole can still have damaged glyph data, and the toolkit draws
    // such a glyph as nothing.
    bool Outlined(const QString& text) const {
        const qsizetype cmap = Table("cmap");
        qsizetype sub = -1;
        for (std::uint32_t i = 0, n = U(cmap + 2, 2); cmap >= 0 && i < n; ++i) {
            const qsizetype record = cmap + 4 + 8 * qsizetype(i);
            if (U(record, 2) == 3 && U(record + 2, 2) == 1 && U(cmap + U(record + 4, 4), 2) == 4) {
                sub = cmap + U(record + 4, 4);
            }
        }
        const Outlines outlines(*this);
        return sub >= 0 && outlines.valid && std::all_of(text.begin(), text.end(), [&](QChar c) {
                   return outlines.Drawn(Glyph4(sub, c.unicode()), 0);
               });
    }

private:
    // The TrueType outlines: where each glyph's data lies (loca) in the glyph table (glyf).
    struct Outlines {
        explicit Outlines(const FontFile& f) : f(f) {
            const qsizetype head = f.Table("head"), maxp = f.Table("maxp");
            glyf = f.Table("glyf");
            loca = f.Table("loca");
            glyfLength = f.TableLength("glyf");
            glyphs = f.U(maxp + 4, 2);
            longOffsets = f.U(head + 50, 2) == 1;
            box = {f.S(head + 36), f.S(head + 38), f.S(head + 40), f.S(head + 42)};
            valid = head >= 0 && maxp >= 0 && glyf >= 0 && loca >= 0 && glyphs > 0 &&
                    f.U(head + 12, 4) == 0x5F0F3CF5u /* the header's magic number */ &&
                    f.Has(std::uint64_t(loca), std::uint64_t(glyphs + 1) * (longOffsets ? 4 : 2)) &&
                    box[0] < box[2] && box[1] < box[3];
        }

        // Where the glyph's data starts in the file and how long it is, or false.
        bool Data(std::uint32_t glyph, qsizetype& at, qsizetype& length) const {
            if (glyph >= glyphs) {
                return false;
            }
            const qsizetype from = Offset(glyph), to = Offset(glyph + 1);
            if (from > to || to > glyfLength) {
                return false;
            }
            at = glyf + from;
            length = to - from;
            return true;
        }

        // Whether the glyph draws something: contours whose points lie in its box, a box within
        // the font's; a composite's parts alike.
        bool Drawn(std::uint32_t glyph, int depth) const {
            qsizetype at = 0, length = 0;
            if (glyph == 0 || depth > 8 || !Data(glyph, at, length) || length < 10) {
                return false;
            }
            const int contours = f.S(at);
            const int xMin = f.S(at + 2), yMin = f.S(at + 4), xMax = f.S(at + 6),
                      yMax = f.S(at + 8);
            if (xMin > xMax || yMin > yMax || xMin < box[0] || yMin < box[1] || xMax > box[2] ||
                yMax > box[3]) {
                return false;
            }
            const qsizetype end = at + length;
            if (contours < 0) {
                return Composite(at + 10, end, depth);
            }
            return contours > 0 && Simple(at + 10, end, contours, {xMin, yMin, xMax, yMax});
        }

        bool Simple(qsizetype at, qsizetype end, int contours,
                    const std::array<int, 4>& glyphBox) const {
            std::uint32_t points = 0;
            for (int i = 0; i < contours; ++i) {
                const std::uint32_t last = f.U(at + 2 * i, 2) + 1u;
                if (last <= points && i > 0) {
                    return false;
                }
                points = last;
            }
            at += 2 * contours;
            at += 2 + qsizetype(f.U(at, 2)); // the instructions
            // The flags, then the x and the y coordinates, each one or two bytes or none.
            std::vector<std::uint8_t> flags;
            flags.reserve(points);
            while (flags.size() < points) {
                if (at >= end) {
                    return false;
                }
                const std::uint8_t flag = std::uint8_t(f.U(at++, 1));
                std::uint32_t repeat = 1;
                if (flag & 0x08) {
                    if (at >= end) {
                        return false;
                    }
                    repeat += f.U(at++, 1);
                }
                flags.insert(flags.end(), std::min<std::size_t>(repeat, points - flags.size()),
                             flag);
            }
            for (const int axis : {0, 1}) {
                const std::uint8_t shortBit = axis == 0 ? 0x02 : 0x04;
                const std::uint8_t sameBit = axis == 0 ? 0x10 : 0x20;
                const int low = glyphBox[std::size_t(axis)], high = glyphBox[std::size_t(axis + 2)];
                int v = 0;
                for (const std::uint8_t flag : flags) {
                    if (flag & shortBit) {
                        if (at + 1 > end) {
                            return false;
                        }
                        const int d = int(f.U(at++, 1));
                        v += (flag & sameBit) ? d : -d;
                    } else if (!(flag & sameBit)) {
                        if (at + 2 > end) {
                            return false;
                        }
                        v += f.S(at);
                        at += 2;
                    }
                    if (v < low || v > high) {
                        return false;
                    }
                }
            }
            return true;
        }

        bool Composite(qsizetype at, qsizetype end, int depth) const {
            for (int parts = 0;; ++parts) {
                if (at + 4 > end || parts > 64) {
                    return false;
                }
                const std::uint32_t flags = f.U(at, 2), part = f.U(at + 2, 2);
                at += 4 + ((flags & 0x0001) ? 4 : 2); // the offsets
                at += (flags & 0x0008)   ? 2          // one scale
                      : (flags & 0x0040) ? 4          // x and y
                      : (flags & 0x0080) ? 8          // a 2 by 2
                                         : 0;
                if (at > end || !Drawn(part, depth + 1)) {
                    return false;
                }
                if (!(flags & 0x0020)) { // no more parts
                    return true;
                }
            }
        }

        qsizetype Offset(std::uint32_t glyph) const {
            return longOffsets ? qsizetype(f.U(loca + 4 * qsizetype(glyph), 4))
                               : 2 * qsizetype(f.U(loca + 2 * qsizetype(glyph), 2));
        }

        const FontFile& f;
        qsizetype glyf = -1, loca = -1, glyfLength = 0;
        std::uint32_t glyphs = 0;
        bool longOffsets = false;
        std::array<int, 4> box{};
        bool valid = false;
    };

    bool Has(std::uint64_t at, std::uint64_t size) const {
        return at + size <= std::uint64_t(b_.size());
    }

    // `bytes` big-endian bytes at `at`; 0 past the end, which no check here takes as good.
    std::uint32_t U(qsizetype at, int bytes) const {
        if (at < 0 || !Has(std::uint64_t(at), std::uint64_t(bytes))) {
            return 0;
        }
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            v = v << 8 | static_cast<std::uint8_t>(b_[at + i]);
        }
        return v;
    }

    // A signed 16-bit value.
    int S(qsizetype at) const { return int(std::int16_t(std::uint16_t(U(at, 2)))); }

    // The table's entry in the directory, or -1.
    qsizetype Entry(const char* tag) const {
        const std::uint32_t want = std::uint32_t(std::uint8_t(tag[0])) << 24 |
                                   std::uint32_t(std::uint8_t(tag[1])) << 16 |
                                   std::uint32_t(std::uint8_t(tag[2])) << 8 | std::uint8_t(tag[3]);
        for (std::uint32_t i = 0, n = U(4, 2); i < n; ++i) {
            if (U(12 + 16 * qsizetype(i), 4) == want) {
                return 12 + 16 * qsizetype(i);
            }
        }
        return -1;
    }
    // Where the table starts, or -1.
    qsizetype Table(const char* tag) const {
        const qsizetype entry = Entry(tag);
        return entry < 0 ? -1 : qsizetype(U(entry + 8, 4));
    }
    qsizetype TableLength(const char* tag) const {
        const qsizetype entry = Entry(tag);
        return entry < 0 ? 0 : qsizetype(U(entry + 12, 4));
    }

    // The glyph of `c` in a segment-mapped subtable (format 4) at `sub`; 0 for none.
    std::uint32_t Glyph4(qsizetype sub, std::uint32_t c) const {
        const qsizetype segments = U(sub + 6, 2) / 2;
        const qsizetype ends = sub + 14, starts = ends + 2 * segments + 2;
        const qsizetype deltas = starts + 2 * segments, ranges = deltas + 2 * segments;
        for (qsizetype i = 0; i < segments; ++i) {
            if (U(ends + 2 * i, 2) < c) {
                continue;
            }
            const std::uint32_t start = U(starts + 2 * i, 2);
            if (start > c) {
                return 0;
            }
            const std::uint32_t delta = U(deltas + 2 * i, 2), range = U(ranges + 2 * i, 2);
            if (range == 0) {
                return (c + delta) & 0xFFFF;
            }
            const std::uint32_t glyph = U(ranges + 2 * i + range + 2 * (c - start), 2);
            return glyph == 0 ? 0 : (glyph + delta) & 0xFFFF;
        }
        return 0;
    }

    const QByteArray& b_;
};

// A font file's bytes, mapped read-only as FreeType maps the files it opens itself: a read
// would copy them, and the system's copy to an address a few bytes into a cache line, where the
// allocator puts a large block, runs at a fraction of its speed. The mapping goes with the
// object unless it is kept; a file that cannot be mapped is read. Only a regular file of at most
// the size a font may be: a FIFO in its place would hold the start for ever (opened without
// waiting for a writer), a device such as /dev/zero would be read without end.
class FontBytes {
public:
    static constexpr std::size_t kMaxSize = std::size_t(8) << 20;

    explicit FontBytes(const QString& path) {
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            return;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
            std::size_t(st.st_size) > kMaxSize) {
            ::close(fd);
            return;
        }
        const auto size = std::size_t(st.st_size);
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
            mapping_ = mapped;
            size_ = size;
            bytes_ = QByteArray::fromRawData(static_cast<const char*>(mapped), qsizetype(size));
        } else {
            QByteArray read(qsizetype(size), Qt::Uninitialized);
            qsizetype got = 0;
            for (ssize_t n = 0;
                 got < read.size() &&
                 (n = ::read(fd, read.data() + got, std::size_t(read.size() - got))) > 0;) {
                got += n;
            }
            if (got == read.size()) {
                bytes_ = std::move(read);
            }
        }
        ::close(fd);
    }
    FontBytes(const FontBytes&) = delete;
    FontBytes& operator=(const FontBytes&) = delete;
    ~FontBytes() {
        bytes_.clear();
        if (mapping_ != nullptr) {
            ::munmap(mapping_, size_);
        }
    }

    const QByteArray& Bytes() const { return bytes_; }
    // For the toolkit, which draws from the bytes for as long as the process runs, even after
    // it has been taken down at exit.
    void Keep() { mapping_ = nullptr; }

private:
    void* mapping_ = nullptr;
    std::size_t size_ = 0;
    QByteArray bytes_;
};

// Whether the file's bytes are a whole Tahoma with the interface's letters.
bool Usable(const FontBytes& font) {
    const FontFile parsed(font.Bytes());
    // The letters of the Persian interface, with the Arabic forms it shares, digits and Latin.
    static const QString letters =
        QString::fromUtf8("ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهیيكئآ۰۱۲۳۴۵۶۷۸۹") +
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz'.-";
    return !font.Bytes().isEmpty() && parsed.TablesWhole() && parsed.Family() == "Tahoma" &&
           parsed.Maps(letters) && parsed.Outlined(letters);
}

} // namespace

bool FontFileUsable(const QString& file) {
    return Usable(FontBytes(file));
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
    if (FontBytes font(folder + "/tahoma.ttf"); Usable(font)) {
        font.Keep(); // once the toolkit has the bytes, whatever it makes of them
        const int id = QFontDatabase::addApplicationFontFromData(font.Bytes());
        if (id >= 0) {
            Loaded() = QFontDatabase::applicationFontFamilies(id);
        }
    }
    // The stand-ins are the library's (forms::StandInsFor): Qt takes them where a face is missing.
    for (const char* family : {"Tahoma", "MS Sans Serif", "MS Shell Dlg"}) {
        QStringList standIns;
        for (std::string_view standIn : StandInsFor(family)) {
            standIns << QString::fromUtf8(standIn.data(), qsizetype(standIn.size()));
        }
        QFont::insertSubstitutions(QString::fromLatin1(family), standIns);
    }
}

namespace {

// The faces loaded from their files are the free Tahoma's regular alone: bold has no face of its
// own, and the interface's texts need no other.
class LoadedFaces final : public TFaceFacts {
public:
    bool OwnBold(std::string_view family) const override { return !Loaded(family); }
    bool Alone(std::string_view family) const override { return Loaded(family); }

private:
    static bool Loaded(std::string_view family) {
        return qt::Loaded().contains(QString::fromUtf8(family.data(), qsizetype(family.size())),
                                     Qt::CaseInsensitive);
    }
};

} // namespace

QFont ToQFont(const TFont& font, std::string_view text) {
    QFont f(ToQString(font.Name()));
    // A name that stands for a face we loaded (MS Sans Serif for Tahoma) is that face, spelt as
    // the face is (substitutes come back in lower case, and the font cache tells the two apart).
    if (const QStringList names = QFont::substitutes(f.family());
        !Loaded().contains(f.family(), Qt::CaseInsensitive) && !names.isEmpty()) {
        for (const QString& loaded : Loaded()) {
            if (loaded.compare(names.first(), Qt::CaseInsensitive) == 0) {
                f.setFamily(loaded);
            }
        }
    }
    // Which faces draw the text is the library's to say.
    const TFace face = FaceFor(ToStd(f.family()), font.Style(), text, LoadedFaces());
    QStringList families;
    for (const std::string& family : face.families) {
        families << ToQString(family);
    }
    // Set, not resolved against the parent's: a child would take a bold stand-in's list.
    f.setFamilies(families);
    const bool alone = face.alone;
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
