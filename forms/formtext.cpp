#include "forms/formtext.h"

#include "forms/text.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <system_error>
#include <utility>

namespace forms::formtext {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(char c) {
    return IsIdentStart(c) || IsDigit(c);
}

// The value of each byte as a hex digit, -1 for any other.
constexpr auto kHexDigits = [] {
    std::array<std::int8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        t[c] = c >= '0' && c <= '9'   ? std::int8_t(c - '0')
               : c >= 'A' && c <= 'F' ? std::int8_t(c - 'A' + 10)
               : c >= 'a' && c <= 'f' ? std::int8_t(c - 'a' + 10)
                                      : std::int8_t(-1);
    }
    return t;
}();

int HexValue(char c) {
    return kHexDigits[static_cast<unsigned char>(c)];
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

// Words that open or close a block; as a name they would be read back as structure.
bool IsKeyword(std::string_view s) {
    return EqualsNoCase(s, "object") || EqualsNoCase(s, "inherited") || EqualsNoCase(s, "inline") ||
           EqualsNoCase(s, "end");
}

bool IsSimpleName(std::string_view s) {
    if (s.empty() || !IsIdentStart(s[0])) {
        return false;
    }
    for (char c : s) {
        if (!IsIdentChar(c)) {
            return false;
        }
    }
    return true;
}

bool IsDottedName(std::string_view s) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = s.find('.', start);
        if (!IsSimpleName(s.substr(start, dot == std::string_view::npos ? dot : dot - start))) {
            return false;
        }
        if (dot == std::string_view::npos) {
            return true;
        }
        start = dot + 1;
    }
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string HexCode(char32_t cp) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "U+";
    for (int shift = cp > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) {
        out += kDigits[(cp >> shift) & 0xF];
    }
    return out;
}

// Source text quoted into a message: bounded, valid UTF-8 even when the input is not, and with
// control characters (a NUL would cut the message short) written as U+FFFD.
std::string Excerpt(std::string_view s) {
    constexpr int kMaxChars = 32;
    std::string out;
    int count = 0;
    for (std::size_t i = 0; i < s.size(); ++count) {
        if (count == kMaxChars) {
            out += "...";
            break;
        }
        char32_t cp;
        const std::size_t n = DecodeUtf8(s, i, cp);
        if (n == 0 || cp < 0x20 || cp == 0x7F) {
            out += "\xEF\xBF\xBD";
            i += n == 0 ? 1 : n;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string DescribeCharAt(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c > 0x20 && c < 0x7F) {
        return std::string("'") + static_cast<char>(c) + "'";
    }
    char32_t cp;
    const std::size_t n = DecodeUtf8(s, i, cp);
    if (n == 0) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        return std::string("byte 0x") + kDigits[c >> 4] + kDigits[c & 0xF];
    }
    if (cp < 0xA0) {
        return HexCode(cp);
    }
    return "'" + std::string(s.substr(i, n)) + "' (" + HexCode(cp) + ")";
}

enum class TokenType { End, Identifier, Integer, Float, String, Symbol };

struct Token {
    TokenType type = TokenType::End;
    std::string_view raw; // as written; a String token is checked for shape only
    int line = 1;
    std::int64_t integer = 0;
    double number = 0;
};

std::string Describe(const Token& t) {
    switch (t.type) {
    case TokenType::End:
        return "end of text";
    case TokenType::String:
        return "string " + Excerpt(t.raw);
    default:
        return "'" + Excerpt(t.raw) + "'";
    }
}

class Lexer {
public:
    Lexer(std::string_view text, const std::string& source) : text_(text), source_(source) {}

    [[noreturn]] void Fail(int line, std::string message) const {
        throw Error(source_, line, std::move(message));
    }

    Token Next() {
        SkipSpace();
        Token t;
        t.line = line_;
        if (pos_ >= text_.size()) {
            return t;
        }
        const std::size_t start = pos_;
        const char c = text_[pos_];
        if (IsIdentStart(c)) {
            ScanName();
            t.type = TokenType::Identifier;
        } else if (IsDigit(c) || c == '$' ||
                   (c == '-' && pos_ + 1 < text_.size() &&
                    (IsDigit(text_[pos_ + 1]) || text_[pos_ + 1] == '$'))) {
            ScanNumber(t);
        } else if (c == '\'' || c == '#') {
            ScanString();
            t.type = TokenType::String;
        } else if (std::string_view("=:[](),<>{}+").find(c) != std::string_view::npos) {
            ++pos_;
            t.type = TokenType::Symbol;
        } else {
            Fail(line_, "unexpected character " + DescribeCharAt(text_, pos_));
        }
        t.raw = text_.substr(start, pos_ - start);
        return t;
    }

    // The body of `{ ... }`, read right after the '{' token.
    std::vector<std::uint8_t> ReadBinary(int openLine) {
        std::vector<std::uint8_t> bytes;
        if (const std::size_t end = text_.find('}', pos_); end != std::string_view::npos) {
            bytes.reserve((end - pos_) / 2);
        }
        int high = -1;
        for (;;) {
            // Whole pairs of digits, what a picture's lines are made of, two at a time.
            while (high < 0 && pos_ + 1 < text_.size()) {
                const int a = kHexDigits[static_cast<unsigned char>(text_[pos_])];
                const int b = kHexDigits[static_cast<unsigned char>(text_[pos_ + 1])];
                if ((a | b) < 0) {
                    break;
                }
                bytes.push_back(static_cast<std::uint8_t>(a << 4 | b));
                pos_ += 2;
            }
            if (pos_ >= text_.size()) {
                Fail(line_,
                     "missing '}' for binary data opened on line " + std::to_string(openLine));
            }
            const char c = text_[pos_];
            if (c == '}') {
                ++pos_;
                break;
            }
            if (SkipOneSpace()) {
                continue;
            }
            const int digit = HexValue(c);
            if (digit < 0) {
                Fail(line_, "invalid character " + DescribeCharAt(text_, pos_) + " in binary data");
            }
            ++pos_;
            if (high < 0) {
                high = digit;
            } else {
                bytes.push_back(static_cast<std::uint8_t>(high << 4 | digit));
                high = -1;
            }
        }
        if (high >= 0) {
            Fail(line_, "odd number of hex digits in binary data");
        }
        return bytes;
    }

private:
    bool SkipOneSpace() {
        const char c = text_[pos_];
        if (c == ' ' || c == '\t') {
            ++pos_;
        } else if (c == '\n') {
            ++pos_;
            NewLine();
        } else if (c == '\r') {
            // CR LF counts once, at the LF; a lone CR still ends a line.
            ++pos_;
            if (pos_ >= text_.size() || text_[pos_] != '\n') {
                NewLine();
            }
        } else {
            return false;
        }
        return true;
    }

    void SkipSpace() {
        while (pos_ < text_.size() && SkipOneSpace()) {
        }
    }

    void NewLine() {
        if (line_ < INT_MAX) {
            ++line_;
        }
    }

    void SkipIdentChars() {
        while (pos_ < text_.size() && IsIdentChar(text_[pos_])) {
            ++pos_;
        }
    }

    void ScanName() {
        const std::size_t start = pos_;
        SkipIdentChars();
        while (pos_ < text_.size() && text_[pos_] == '.') {
            if (pos_ + 1 >= text_.size() || !IsIdentStart(text_[pos_ + 1])) {
                Fail(line_, "expected a name after '" +
                                Excerpt(text_.substr(start, pos_ + 1 - start)) + "'");
            }
            ++pos_;
            SkipIdentChars();
        }
    }

    [[noreturn]] void FailMalformedNumber(std::size_t start) {
        while (pos_ < text_.size() && (IsIdentChar(text_[pos_]) || text_[pos_] == '.')) {
            ++pos_;
        }
        Fail(line_, "malformed number '" + Excerpt(text_.substr(start, pos_ - start)) + "'");
    }

    void ScanNumber(Token& t) {
        const std::size_t start = pos_;
        const bool negative = text_[pos_] == '-';
        if (negative) {
            ++pos_;
        }
        const bool hex = text_[pos_] == '$';
        if (hex) {
            ++pos_;
        }
        const unsigned base = hex ? 16 : 10;
        const std::uint64_t limit =
            negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
        std::uint64_t magnitude = 0;
        bool overflow = false;
        const std::size_t digitsStart = pos_;
        while (pos_ < text_.size() && (hex ? HexValue(text_[pos_]) >= 0 : IsDigit(text_[pos_]))) {
            const auto d = static_cast<unsigned>(HexValue(text_[pos_]));
            if (magnitude > (limit - d) / base) {
                overflow = true;
            } else {
                magnitude = magnitude * base + d;
            }
            ++pos_;
        }
        if (pos_ == digitsStart) {
            FailMalformedNumber(start);
        }

        bool isFloat = false;
        if (!hex) {
            if (pos_ + 1 < text_.size() && text_[pos_] == '.' && IsDigit(text_[pos_ + 1])) {
                isFloat = true;
                ++pos_;
                while (pos_ < text_.size() && IsDigit(text_[pos_])) {
                    ++pos_;
                }
            }
            if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
                std::size_t j = pos_ + 1;
                if (j < text_.size() && (text_[j] == '+' || text_[j] == '-')) {
                    ++j;
                }
                if (j >= text_.size() || !IsDigit(text_[j])) {
                    FailMalformedNumber(start);
                }
                isFloat = true;
                pos_ = j;
                while (pos_ < text_.size() && IsDigit(text_[pos_])) {
                    ++pos_;
                }
            }
        }
        if (pos_ < text_.size() && (IsIdentChar(text_[pos_]) || text_[pos_] == '.')) {
            FailMalformedNumber(start);
        }

        const std::string_view raw = text_.substr(start, pos_ - start);
        if (isFloat) {
            // from_chars, not strtod: the Qt front end sets a locale whose decimal point may
            // not be '.'.
            double value = 0;
            const auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), value);
            if (ec != std::errc() || end != raw.data() + raw.size() || !std::isfinite(value)) {
                Fail(line_, "number out of range: " + Excerpt(raw));
            }
            t.type = TokenType::Float;
            t.number = value;
            return;
        }
        if (overflow) {
            Fail(line_, "integer out of range: " + Excerpt(raw));
        }
        t.type = TokenType::Integer;
        t.integer = negative ? static_cast<std::int64_t>(0 - magnitude)
                             : static_cast<std::int64_t>(magnitude);
    }

    // Quoted parts and #codes glued together; decoding is left to the parser, which also joins
    // surrogate halves across '+'.
    void ScanString() {
        for (;;) {
            if (pos_ >= text_.size()) {
                return;
            }
            if (text_[pos_] == '\'') {
                ++pos_;
                for (;;) {
                    if (pos_ >= text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r') {
                        Fail(line_, "unterminated string");
                    }
                    if (text_[pos_] == '\'') {
                        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    ++pos_;
                }
            } else if (text_[pos_] == '#') {
                const std::size_t start = pos_++;
                const bool hex = pos_ < text_.size() && text_[pos_] == '$';
                if (hex) {
                    ++pos_;
                }
                const std::size_t digitsStart = pos_;
                while (pos_ < text_.size() &&
                       (hex ? HexValue(text_[pos_]) >= 0 : IsDigit(text_[pos_]))) {
                    ++pos_;
                }
                if (pos_ == digitsStart) {
                    Fail(line_, std::string("expected ") + (hex ? "hex digits" : "digits") +
                                    " after '" + (hex ? "#$" : "#") + "'");
                }
                if (pos_ < text_.size() && IsIdentChar(text_[pos_])) {
                    SkipIdentChars();
                    Fail(line_, "malformed character code '" +
                                    Excerpt(text_.substr(start, pos_ - start)) + "'");
                }
            } else {
                return;
            }
        }
    }

    std::string_view text_;
    const std::string& source_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

class Parser {
public:
    Parser(std::string_view text, std::string_view source)
        : source_(source), lexer_(SkipBom(text), source_) {}

    Object ParseRoot() {
        Advance();
        if (!AtObjectKeyword()) {
            Fail(tok_.line,
                 "expected 'object', 'inherited' or 'inline' but found " + Describe(tok_));
        }
        Object root = ParseObject();
        if (tok_.type != TokenType::End) {
            Fail(tok_.line, "unexpected " + Describe(tok_) + " after the final 'end'");
        }
        return root;
    }

private:
    static std::string_view SkipBom(std::string_view text) {
        if (text.substr(0, 3) == "\xEF\xBB\xBF") {
            text.remove_prefix(3);
        }
        return text;
    }

    class Nesting {
    public:
        Nesting(Parser& parser, int line) : parser_(parser) {
            if (parser_.depth_ >= kMaxNesting) {
                parser_.Fail(line,
                             "nesting deeper than " + std::to_string(kMaxNesting) + " levels");
            }
            ++parser_.depth_;
        }
        ~Nesting() { --parser_.depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& parser_;
    };

    // Collects one string value; a high surrogate may wait for its low half in the next part.
    struct StringBuilder {
        std::string out;
        char32_t pendingHigh = 0;
        int pendingLine = 0;
    };

    [[noreturn]] void Fail(int line, std::string message) const {
        throw Error(source_, line, std::move(message));
    }

    void Advance() { tok_ = lexer_.Next(); }

    bool IsSymbol(char c) const {
        return tok_.type == TokenType::Symbol && tok_.raw.size() == 1 && tok_.raw[0] == c;
    }
    bool IsWord(std::string_view word) const {
        return tok_.type == TokenType::Identifier && EqualsNoCase(tok_.raw, word);
    }
    bool AtObjectKeyword() const {
        return IsWord("object") || IsWord("inherited") || IsWord("inline");
    }
    bool AtSimpleName() const {
        return tok_.type == TokenType::Identifier && IsSimpleName(tok_.raw) && !IsKeyword(tok_.raw);
    }

    Object ParseObject() {
        Object object;
        object.line = tok_.line;
        object.kind = IsWord("object")      ? Object::Kind::Object
                      : IsWord("inherited") ? Object::Kind::Inherited
                                            : Object::Kind::Inline;
        const std::string keyword(tok_.raw);
        Nesting nesting(*this, object.line);
        Advance();
        if (!AtSimpleName()) {
            Fail(tok_.line,
                 "expected an object name after '" + keyword + "' but found " + Describe(tok_));
        }
        object.name = tok_.raw;
        Advance();
        if (!IsSymbol(':')) {
            Fail(tok_.line, "expected ':' after object name '" + object.name + "' but found " +
                                Describe(tok_));
        }
        Advance();
        if (!AtSimpleName()) {
            Fail(tok_.line,
                 "expected a class name after '" + object.name + ":' but found " + Describe(tok_));
        }
        object.className = tok_.raw;
        Advance();

        for (;;) {
            if (tok_.type == TokenType::End) {
                Fail(tok_.line, "missing 'end' for object '" + object.name + "' opened on line " +
                                    std::to_string(object.line));
            }
            if (IsWord("end")) {
                Advance();
                return object;
            }
            if (AtObjectKeyword()) {
                object.children.push_back(ParseObject());
            } else if (tok_.type == TokenType::Identifier) {
                if (!object.children.empty()) {
                    Fail(tok_.line, "property '" + Excerpt(tok_.raw) +
                                        "' must come before the child objects of '" + object.name +
                                        "'");
                }
                object.properties.push_back(ParseProperty());
            } else {
                Fail(tok_.line, "expected a property name, 'object' or 'end' in object '" +
                                    object.name + "' but found " + Describe(tok_));
            }
        }
    }

    // At an identifier that is not a keyword.
    Property ParseProperty() {
        Property property;
        property.name = tok_.raw;
        property.line = tok_.line;
        Advance();
        if (!IsSymbol('=')) {
            Fail(tok_.line, "expected '=' after property name '" + property.name + "' but found " +
                                Describe(tok_));
        }
        Advance();
        property.value = ParseValue("for property '" + property.name + "'");
        return property;
    }

    // `context` completes "expected a value ..." in the message.
    Value ParseValue(const std::string& context) {
        Value value;
        value.line = tok_.line;
        switch (tok_.type) {
        case TokenType::Integer:
            value.kind = Value::Kind::Integer;
            value.integer = tok_.integer;
            Advance();
            return value;
        case TokenType::Float:
            value.kind = Value::Kind::Float;
            value.number = tok_.number;
            Advance();
            return value;
        case TokenType::String:
            value.kind = Value::Kind::String;
            value.text = ParseString();
            return value;
        case TokenType::Identifier:
            if (IsKeyword(tok_.raw)) {
                break;
            }
            value.kind = Value::Kind::Identifier;
            value.text = tok_.raw;
            Advance();
            return value;
        case TokenType::Symbol:
            if (IsSymbol('[')) {
                value.kind = Value::Kind::Set;
                value.names = ParseSet();
                return value;
            }
            if (IsSymbol('(')) {
                value.kind = Value::Kind::List;
                value.values = ParseList();
                return value;
            }
            if (IsSymbol('<')) {
                value.kind = Value::Kind::Collection;
                value.items = ParseCollection();
                return value;
            }
            if (IsSymbol('{')) {
                value.kind = Value::Kind::Binary;
                value.bytes = lexer_.ReadBinary(tok_.line);
                Advance();
                return value;
            }
            break;
        case TokenType::End:
            break;
        }
        Fail(tok_.line, "expected a value " + context + " but found " + Describe(tok_));
    }

    std::string ParseString() {
        StringBuilder builder;
        for (;;) {
            Decode(tok_.raw, tok_.line, builder);
            Advance();
            if (!IsSymbol('+')) {
                break;
            }
            Advance();
            if (tok_.type != TokenType::String) {
                Fail(tok_.line, "expected a string after '+' but found " + Describe(tok_));
            }
        }
        if (builder.pendingHigh != 0) {
            FailLoneSurrogate(builder.pendingLine, builder.pendingHigh);
        }
        return std::move(builder.out);
    }

    [[noreturn]] void FailLoneSurrogate(int line, char32_t unit) const {
        Fail(line, "lone surrogate #" + std::to_string(unit) + " in string");
    }

    void AddText(StringBuilder& b, std::string_view text, int line) const {
        if (text.empty()) {
            return;
        }
        if (b.pendingHigh != 0) {
            FailLoneSurrogate(b.pendingLine, b.pendingHigh);
        }
        if (!IsUtf8(text)) {
            Fail(line, "malformed UTF-8 in string");
        }
        b.out.append(text);
    }

    void AddUnit(StringBuilder& b, char32_t unit, int line) const {
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (b.pendingHigh != 0) {
                FailLoneSurrogate(b.pendingLine, b.pendingHigh);
            }
            b.pendingHigh = unit;
            b.pendingLine = line;
            return;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (b.pendingHigh == 0) {
                FailLoneSurrogate(line, unit);
            }
            AppendUtf8(b.out, 0x10000 + ((b.pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
            b.pendingHigh = 0;
            return;
        }
        if (b.pendingHigh != 0) {
            FailLoneSurrogate(b.pendingLine, b.pendingHigh);
        }
        AppendUtf8(b.out, unit);
    }

    // `raw` has the shape the lexer checked: quoted parts closed, each '#' followed by digits.
    void Decode(std::string_view raw, int line, StringBuilder& b) const {
        std::size_t i = 0;
        while (i < raw.size()) {
            if (raw[i] == '\'') {
                std::size_t start = ++i;
                for (;;) {
                    if (raw[i] != '\'') {
                        ++i;
                    } else if (i + 1 < raw.size() && raw[i + 1] == '\'') {
                        AddText(b, raw.substr(start, i + 1 - start), line);
                        i += 2;
                        start = i;
                    } else {
                        AddText(b, raw.substr(start, i - start), line);
                        ++i;
                        break;
                    }
                }
            } else {
                const std::size_t start = i++;
                const bool hex = raw[i] == '$';
                if (hex) {
                    ++i;
                }
                const char32_t base = hex ? 16 : 10;
                char32_t code = 0;
                bool tooBig = false;
                while (i < raw.size() && (hex ? HexValue(raw[i]) >= 0 : IsDigit(raw[i]))) {
                    if (!tooBig) {
                        code = code * base + static_cast<char32_t>(HexValue(raw[i]));
                        tooBig = code > 0xFFFF; // a UTF-16 unit; beyond needs a pair
                    }
                    ++i;
                }
                if (tooBig) {
                    Fail(line, "invalid character code " + Excerpt(raw.substr(start, i - start)));
                }
                AddUnit(b, code, line);
            }
        }
    }

    std::vector<std::string> ParseSet() {
        const int open = tok_.line;
        std::vector<std::string> names;
        Advance();
        if (IsSymbol(']')) {
            Advance();
            return names;
        }
        for (;;) {
            if (tok_.type == TokenType::End) {
                FailMissing(']', "set", open);
            }
            if (!AtSimpleName()) {
                Fail(tok_.line, "expected a name in set but found " + Describe(tok_));
            }
            names.emplace_back(tok_.raw);
            Advance();
            if (IsSymbol(']')) {
                Advance();
                return names;
            }
            if (tok_.type == TokenType::End) {
                FailMissing(']', "set", open);
            }
            if (!IsSymbol(',')) {
                Fail(tok_.line, "expected ',' or ']' in set but found " + Describe(tok_));
            }
            Advance();
        }
    }

    std::vector<Value> ParseList() {
        const int open = tok_.line;
        Nesting nesting(*this, open);
        std::vector<Value> values;
        Advance();
        while (!IsSymbol(')')) {
            if (tok_.type == TokenType::End) {
                FailMissing(')', "list", open);
            }
            values.push_back(ParseValue("or ')' in list"));
        }
        Advance();
        return values;
    }

    std::vector<Item> ParseCollection() {
        const int open = tok_.line;
        Nesting nesting(*this, open);
        std::vector<Item> items;
        Advance();
        for (;;) {
            if (IsSymbol('>')) {
                Advance();
                return items;
            }
            if (tok_.type == TokenType::End) {
                FailMissing('>', "collection", open);
            }
            if (!IsWord("item")) {
                Fail(tok_.line, "expected 'item' or '>' in collection but found " + Describe(tok_));
            }
            items.push_back(ParseItem());
        }
    }

    Item ParseItem() {
        Item item;
        item.line = tok_.line;
        Advance();
        for (;;) {
            if (tok_.type == TokenType::End) {
                Fail(tok_.line,
                     "missing 'end' for item opened on line " + std::to_string(item.line));
            }
            if (IsWord("end")) {
                Advance();
                return item;
            }
            if (tok_.type != TokenType::Identifier || IsKeyword(tok_.raw)) {
                Fail(tok_.line,
                     "expected a property name or 'end' in item but found " + Describe(tok_));
            }
            item.properties.push_back(ParseProperty());
        }
    }

    [[noreturn]] void FailMissing(char closer, const char* what, int open) const {
        Fail(tok_.line, std::string("missing '") + closer + "' for " + what + " opened on line " +
                            std::to_string(open));
    }

    std::string source_;
    Lexer lexer_;
    Token tok_;
    int depth_ = 0;
};

class Writer {
public:
    std::string Take() { return std::move(out_); }

    void WriteObject(const Object& object, int indent) {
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
        if (!(dotted ? IsDottedName(name) : IsSimpleName(name)) || IsKeyword(name)) {
            throw std::invalid_argument(std::string(what) + " '" + Excerpt(name) +
                                        "' is not a name the reader accepts");
        }
    }

    void Indent(int n) { out_.append(static_cast<std::size_t>(n), ' '); }

    void WriteProperty(const Property& property, int indent) {
        CheckName(property.name, true, "property name");
        Indent(indent);
        out_ += property.name;
        out_ += " = ";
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
        throw std::invalid_argument("unknown value kind");
    }

    void WriteFloat(double number) {
        if (!std::isfinite(number)) {
            throw std::invalid_argument("float value is not finite");
        }
        char buffer[64];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
        const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
        out_ += text;
        // "100" would read back as an integer.
        if (text.find_first_of(".e") == std::string_view::npos) {
            out_ += ".0";
        }
    }

    void WriteString(std::string_view text) {
        if (text.empty()) {
            out_ += "''";
            return;
        }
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

bool Value::IsBoolean() const {
    return kind == Kind::Identifier && (EqualsNoCase(text, "True") || EqualsNoCase(text, "False"));
}

bool Value::AsBoolean() const {
    if (!IsBoolean()) {
        throw std::logic_error("'" + Excerpt(text) + "' is not True or False");
    }
    return EqualsNoCase(text, "True");
}

bool operator==(const Value& a, const Value& b) {
    if (a.kind != b.kind) {
        return false;
    }
    switch (a.kind) {
    case Value::Kind::Integer:
        return a.integer == b.integer;
    case Value::Kind::Float:
        return a.number == b.number;
    case Value::Kind::String:
    case Value::Kind::Identifier:
        return a.text == b.text;
    case Value::Kind::Set:
        return a.names == b.names;
    case Value::Kind::List:
        return a.values == b.values;
    case Value::Kind::Collection:
        return a.items == b.items;
    case Value::Kind::Binary:
        return a.bytes == b.bytes;
    }
    return false;
}

bool operator==(const Property& a, const Property& b) {
    return a.name == b.name && a.value == b.value;
}

bool operator==(const Item& a, const Item& b) {
    return a.properties == b.properties;
}

bool operator==(const Object& a, const Object& b) {
    return a.kind == b.kind && a.name == b.name && a.className == b.className &&
           a.properties == b.properties && a.children == b.children;
}

std::string_view KindName(Value::Kind kind) {
    switch (kind) {
    case Value::Kind::Integer:
        return "an integer";
    case Value::Kind::Float:
        return "a number";
    case Value::Kind::String:
        return "a string";
    case Value::Kind::Identifier:
        return "an identifier";
    case Value::Kind::Set:
        return "a set";
    case Value::Kind::List:
        return "a list";
    case Value::Kind::Collection:
        return "a collection";
    case Value::Kind::Binary:
        return "binary data";
    }
    return "a value";
}

Error::Error(std::string source, int line, std::string message)
    : std::runtime_error(source + "(" + std::to_string(line) + "): " + message),
      source_(std::move(source)), line_(line), message_(std::move(message)) {}

Object Parse(std::string_view text, std::string_view source) {
    Parser parser(text, source);
    return parser.ParseRoot();
}

std::string Write(const Object& root) {
    Writer writer;
    writer.WriteObject(root, 0);
    return writer.Take();
}

} // namespace forms::formtext
