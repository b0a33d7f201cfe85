// The form description's tokens, read one at a time by the parser.
#pragma once

#include "forms/formtext.h"
#include "forms/formtext_syntax.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace forms::formtext::detail {

// Keywords have no type of their own: they arrive as Identifier and the parser tells them apart by
// their text. Symbol covers the one-character punctuation, told apart by raw.
enum class TokenType { End, Identifier, Integer, Float, String, Symbol };

// The default token is End with an empty raw. integer and number are filled only for the matching
// type; for the others raw carries the content. raw is a view into the lexer's text, so that text
// must outlive the token.
struct Token {
    TokenType type = TokenType::End;
    std::string_view raw; // as written; a String token is checked for shape only
    int line = 1;
    std::int64_t integer = 0;
    double number = 0;
};

// Keeps a single position and the line that belongs to it. Both move forward only, so there is no
// way to give a token back; the parser works with one current token and the lexer standing right
// behind it.
class Lexer {
public:
    // Neither argument is copied: the text behind the view and the source string must both outlive
    // the lexer.
    Lexer(std::string_view text, const std::string& source) : text_(text), source_(source) {}

    [[noreturn]] void Fail(int line, std::string message) const {
        throw Error(source_, line, std::move(message));
    }

    // Skips white space, then lets the first character pick the scanner, which leaves pos_ just
    // past the token. At the end of the text it returns End, and does so again on every further
    // call.
    Token Next() {
        SkipSpace();
        Token t;
        // Taken after the white space, so it is the line the token starts on. No token runs across
        // a line end, since a quoted part must close on its own line.
        t.line = line_;
        if (pos_ >= text_.size()) {
            return t;
        }
        const std::size_t start = pos_;
        const char c = text_[pos_];
        // A minus belongs to a number only when a digit or '$' follows directly; otherwise it is
        // an unexpected character. A number also needs a digit before its point, so .5 is refused
        // at the point.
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
        // The distance to the brace counts white space too, so half of it is at least the number
        // of bytes and the vector need not grow. Without a brace nothing is reserved and the loop
        // below reports the error.
        if (const std::size_t end = text_.find('}', pos_); end != std::string_view::npos) {
            bytes.reserve((end - pos_) / 2);
        }
        // The first digit of a pair waits here while white space is skipped, -1 meaning none. A
        // pair may thus be split by a line end: 4, line end, 1 still gives the byte 0x41.
        int high = -1;
        for (;;) {
            // Whole pairs of digits, what a picture's lines are made of, two at a time.
            while (high < 0 && pos_ + 1 < text_.size()) {
                // The cast to unsigned char keeps bytes from 0x80 up from becoming negative
                // indexes where char is signed.
                const int a = kHexDigits[static_cast<unsigned char>(text_[pos_])];
                const int b = kHexDigits[static_cast<unsigned char>(text_[pos_ + 1])];
                // A negative entry marks a character that is no hex digit, and OR keeps the sign
                // bit of either one, so one test covers both. Nothing is consumed then; the code
                // below takes a single character and the loop tries pairs again.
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
        // The closing brace was found while a first digit still waited for its partner: {414}
        // leaves the last 4 over.
        if (high >= 0) {
            Fail(line_, "odd number of hex digits in binary data");
        }
        return bytes;
    }

private:
    // Requires pos_ to be inside the text. Takes one character and returns false, with nothing
    // consumed, if it is not white space; ReadBinary relies on that to go on and test for a digit.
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
        // Stops at the largest int, because signed overflow is undefined.
        if (line_ < std::numeric_limits<int>::max()) {
            ++line_;
        }
    }

    void SkipIdentChars() {
        while (pos_ < text_.size() && IsIdentChar(text_[pos_])) {
            ++pos_;
        }
    }

    // Takes a dotted name as one token, so Font.Name reaches the parser whole. No space may stand
    // around the dot, and each dot must be followed by the start of a name: both "Font." and
    // "Font..Name" fail.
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

    // Runs on over the letters, digits and dots that follow, so that the message shows 12abc whole
    // instead of only 12.
    [[noreturn]] void FailMalformedNumber(std::size_t start) {
        while (pos_ < text_.size() && (IsIdentChar(text_[pos_]) || text_[pos_] == '.')) {
            ++pos_;
        }
        Fail(line_, "malformed number '" + Excerpt(text_.substr(start, pos_ - start)) + "'");
    }

    // Reads the digits as an integer first and decides on a float when a fraction or an exponent
    // follows. Hex numbers take neither: in $1E5 the E is a digit.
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
        // The magnitude is gathered without its sign, and the negative side reaches one further:
        // -9223372036854775808 fits, 9223372036854775808 does not.
        const std::uint64_t limit =
            negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
        std::uint64_t magnitude = 0;
        bool overflow = false;
        const std::size_t digitsStart = pos_;
        while (pos_ < text_.size() && (hex ? HexValue(text_[pos_]) >= 0 : IsDigit(text_[pos_]))) {
            const auto d = static_cast<unsigned>(HexValue(text_[pos_]));
            // Tests before multiplying, so the product cannot wrap. With limit 9223372036854775807
            // and 922337203685477580 read so far, a 7 passes since (limit - 7) / 10 is that same
            // number; for an 8 the quotient is one less and overflow is set.
            if (magnitude > (limit - d) / base) {
                // Only noted here, because the digits may turn out to be the whole part of a float
                // such as 10000000000000000000.5, which is valid.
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
            // The point is taken only with a digit behind it. In "1." it stays unread and the
            // check after this block rejects the number.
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
        // A number must end at something that cannot continue it, or 12abc would split into the
        // tokens 12 and abc.
        if (pos_ < text_.size() && (IsIdentChar(text_[pos_]) || text_[pos_] == '.')) {
            FailMalformedNumber(start);
        }

        const std::string_view raw = text_.substr(start, pos_ - start);
        if (isFloat) {
            // from_chars, not strtod: the Qt front end sets a locale whose decimal point may
            // not be '.'.
            double value = 0;
            const auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), value);
            // The whole of raw must be used up and the result must be finite; 1e999 ends here.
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
        // Negated while unsigned, since a magnitude of 2^63 has no positive std::int64_t to
        // negate. The wrapped result converts to the smallest value.
        t.integer = negative ? static_cast<std::int64_t>(0 - magnitude)
                             : static_cast<std::int64_t>(magnitude);
    }

    // Quoted parts and #codes glued together; decoding is left to the parser, which also joins
    // surrogate halves across '+'.
    void ScanString() {
        // Next() calls this at a quote or '#', so at least one part is read. Parts must touch:
        // 'a'#13'b' is one token, while a space between them starts a second one.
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
                        // A doubled quote stands for one quote inside the text, so both are
                        // stepped over and the part stays open.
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
                // A code must not run into letters: #13abc fails, #13'abc' is fine.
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

} // namespace forms::formtext::detail
