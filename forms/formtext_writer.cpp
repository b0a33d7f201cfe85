// Tree to canonical text, refusing what no text could give back.
#include "forms/formtext.h"
#include "forms/formtext_syntax.h"
#include "forms/text.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace forms::formtext {
namespace {

using namespace detail;

// Appends to out_ while descending the tree: objects write properties and child objects,
// properties write values, and collections come back to properties. A throw can leave half a text
// in out_, so a writer that has thrown must be discarded.
class Writer {
public:
    // Moves the text out, so it belongs after the last write.
    std::string Take() { return std::move(out_); }

    void WriteObject(const Object& object, int indent) {
        // Objects, lists and collections share this one depth count. The guard lowers it again on
        // return and on a throw alike.
        const Nesting nesting(depth_);
        CheckName(object.name, false, "object name");
        CheckName(object.className, false, "class name");
        Indent(indent);
        switch (object.kind) {
        case Object::Kind::Object:
            out_ += "object ";
            break;
        case Object::Kind::Inherited:
            out_ += "inherited ";
            break;
        case Object::Kind::Inline:
            out_ += "inline ";
            break;
        default:
            throw std::invalid_argument("unknown object kind of '" + object.name + "'");
        }
        out_ += object.name;
        out_ += ": ";
        out_ += object.className;
        out_ += '\n';
        // Properties come before child objects, both two columns deeper than the object's own line
        // and in the order the tree holds them.
        for (const Property& property : object.properties) {
            WriteProperty(property, indent + 2);
        }
        for (const Object& child : object.children) {
            WriteObject(child, indent + 2);
        }
        Indent(indent);
        out_ += "end\n";
    }

private:
    // Counted as the reader counts, so the writer never emits what the reader refuses.
    class Nesting {
    public:
        explicit Nesting(int& depth) : depth_(depth) {
            // Tested before the increment: a constructor that throws never runs its destructor, so
            // a count already raised would stay raised.
            if (depth_ >= kMaxNesting) {
                throw std::invalid_argument("nesting deeper than " + std::to_string(kMaxNesting) +
                                            " levels");
            }
            ++depth_;
        }
        ~Nesting() { --depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        int& depth_;
    };

    static void CheckName(const std::string& name, bool dotted, const char* what) {
        // The keyword test sees the whole name, so "End" is refused while "Font.End" passes.
        if (!(dotted ? IsDottedName(name) : IsSimpleName(name)) || IsKeyword(name)) {
            // The refused name may be long or malformed, so it goes through Excerpt before it
            // enters the message.
            throw std::invalid_argument(std::string(what) + " '" + Excerpt(name) +
                                        "' is not a name the reader accepts");
        }
    }

    // n must not be negative, as the cast would make it a huge count. Write starts at 0 and the
    // callers only add to it.
    void Indent(int n) { out_.append(static_cast<std::size_t>(n), ' '); }

    void WriteProperty(const Property& property, int indent) {
        CheckName(property.name, true, "property name");
        Indent(indent);
        out_ += property.name;
        out_ += " = ";
        // The value gets the property's own indent, so its further lines sit below the property's
        // name.
        WriteValue(property.value, indent);
        out_ += '\n';
    }

    // Starts on the current line; lines it adds are indented below `indent`.
    void WriteValue(const Value& value, int indent) {
        switch (value.kind) {
        case Value::Kind::Integer:
            out_ += std::to_string(value.integer);
            return;
        case Value::Kind::Float:
            WriteFloat(value.number);
            return;
        case Value::Kind::String:
            WriteString(value.text);
            return;
        case Value::Kind::Identifier:
            CheckName(value.text, true, "identifier");
            out_ += value.text;
            return;
        case Value::Kind::Set:
            out_ += '[';
            // Elements stay on one line, as in [a, b]; an empty set gives []. Unlike an
            // identifier, an element may not contain dots.
            for (std::size_t i = 0; i < value.names.size(); ++i) {
                CheckName(value.names[i], false, "set element");
                if (i > 0) {
                    out_ += ", ";
                }
                out_ += value.names[i];
            }
            out_ += ']';
            return;
        case Value::Kind::List: {
            const Nesting nesting(depth_);
            out_ += '(';
            // Each element starts a new line, and the bracket closes right after the last one. An
            // empty list gives ().
            for (const Value& element : value.values) {
                out_ += '\n';
                Indent(indent + 2);
                WriteValue(element, indent + 2);
            }
            out_ += ')';
            return;
        }
        case Value::Kind::Collection: {
            const Nesting nesting(depth_);
            out_ += '<';
            // An item has no name of its own. Its properties are indented by four because the item
            // line already stands two deeper than the property. The collection counts as one
            // nesting level, however many items it has.
            for (const Item& item : value.items) {
                out_ += '\n';
                Indent(indent + 2);
                out_ += "item\n";
                for (const Property& property : item.properties) {
                    WriteProperty(property, indent + 4);
                }
                Indent(indent + 2);
                out_ += "end";
            }
            out_ += '>';
            return;
        }
        case Value::Kind::Binary:
            WriteBinary(value.bytes, indent);
            return;
        }
        // Every case above returns, so only a kind outside the enumeration's cases gets here.
        throw std::invalid_argument("unknown value kind");
    }

    void WriteFloat(double number) {
        if (!std::isfinite(number)) {
            throw std::invalid_argument("float value is not finite");
        }
        char buffer[64];
        // Without a format argument, to_chars gives the shortest text that reads back as the same
        // double, whatever the locale. 64 characters are ample for that form.
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
        const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
        out_ += text;
        // "100" would read back as an integer.
        if (text.find_first_of(".e") == std::string_view::npos) {
            // A text such as 1e+30 already has its mark and stays as it is.
            out_ += ".0";
        }
    }

    void WriteString(std::string_view text) {
        // The loop below would write nothing for an empty text, leaving the property without a
        // value.
        if (text.empty()) {
            out_ += "''";
            return;
        }
        // Whether a quoted run is open. Printable ASCII goes inside quotes and other characters
        // stand outside as decimal codes: A, line feed, B becomes 'A'#10'B'.
        bool quoted = false;
        for (std::size_t i = 0; i < text.size();) {
            char32_t cp;
            const std::size_t n = DecodeUtf8(text, i, cp);
            if (n == 0) {
                throw std::invalid_argument("string '" + Excerpt(text) + "' is not UTF-8");
            }
            i += n;
            if (cp >= 0x20 && cp < 0x7F) {
                if (!quoted) {
                    out_ += '\'';
                }
                quoted = true;
                out_ += static_cast<char>(cp);
                // A quote inside a run is doubled: it's becomes 'it''s'.
                if (cp == '\'') {
                    out_ += '\'';
                }
                continue;
            }
            if (quoted) {
                out_ += '\'';
            }
            quoted = false;
            if (cp > 0xFFFF) {
                // Codes above 0xFFFF are written as two UTF-16 surrogates. For U+1F600 the
                // remainder is 0xF600, which gives 0xD83D and 0xDE00, written #55357#56832.
                cp -= 0x10000;
                out_ += '#' + std::to_string(0xD800 + (cp >> 10));
                out_ += '#' + std::to_string(0xDC00 + (cp & 0x3FF));
            } else {
                out_ += '#' + std::to_string(cp);
            }
        }
        if (quoted) {
            out_ += '\'';
        }
    }

    void WriteBinary(const std::vector<std::uint8_t>& bytes, int indent) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        constexpr std::size_t kBytesPerLine = 32;
        out_ += '{';
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Also true for byte 0, so the digits start on the line below the brace. Each full
            // line holds 64 digits, and empty data gives {}.
            if (i % kBytesPerLine == 0) {
                out_ += '\n';
                Indent(indent + 2);
            }
            out_ += kDigits[bytes[i] >> 4];
            out_ += kDigits[bytes[i] & 0xF];
        }
        out_ += '}';
    }

    std::string out_;
    int depth_ = 0;
};

} // namespace

// Uses a fresh writer for each call, so depth and text start empty. A tree that cannot be written
// throws std::invalid_argument, and no partial text is returned.
std::string Write(const Object& root) {
    Writer writer;
    writer.WriteObject(root, 0);
    return writer.Take();
}

} // namespace forms::formtext
