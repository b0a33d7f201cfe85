// Text to tree: objects, properties and values, with the nesting bound and the strings' UTF-16
// escapes decoded.
#include "forms/formtext.h"
#include "forms/formtext_lexer.h"
#include "forms/text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace forms::formtext {
namespace {

using namespace detail;

// A string's raw already shows its own quotes or '#', so none are added around it; other tokens
// get them.
std::string Describe(const Token& t) {
    switch (t.type) {
    case TokenType::End:
        return "end of text";
    case TokenType::String:
        return "string " + Excerpt(t.raw);
    default:
        // Appended, not '+': GCC 12 takes the insertion at the front for an overlapping copy.
        std::string quoted = "'";
        quoted += Excerpt(t.raw);
        quoted += '\'';
        return quoted;
    }
}

// Encodes one code point in one to four bytes: 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
// It checks nothing, so the caller must not pass a surrogate half or a value above 0x10FFFF;
// AddUnit sorts out the halves first.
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

// Recursive descent with one token of lookahead. Each Parse method starts with tok_ on the first
// token of its construct and returns with tok_ on the first token after it. Errors leave as
// exceptions, so no method returns a partial result.
class Parser {
public:
    Parser(std::string_view text, std::string_view source)
        : source_(source), lexer_(SkipBom(text), source_) {}

    Object ParseRoot() {
        // Loads the first token; until then tok_ is a default End token, which looks like empty
        // text.
        Advance();
        if (!AtObjectKeyword()) {
            Fail(tok_.line,
                 "expected 'object', 'inherited' or 'inline' but found " + Describe(tok_));
        }
        Object root = ParseObject();
        // One root only: a second object after the final 'end' is an error, not ignored.
        if (tok_.type != TokenType::End) {
            Fail(tok_.line, "unexpected " + Describe(tok_) + " after the final 'end'");
        }
        return root;
    }

private:
    static std::string_view SkipBom(std::string_view text) {
        // substr shortens itself to what is there, so a text under three bytes is no special case.
        // A mark anywhere else is not skipped.
        if (text.substr(0, 3) == "\xEF\xBB\xBF") {
            text.remove_prefix(3);
        }
        return text;
    }

    // Holds one level of depth_ for as long as it lives, so the level is given back on a normal
    // return and on an exception alike. It must be a named local; a temporary would give the level
    // back at once.
    class Nesting {
    public:
        Nesting(Parser& parser, int line) : parser_(parser) {
            // Throws before counting. No destructor runs for a guard whose constructor threw, so
            // depth_ stays right. With depth_ at 255 the 256th level still opens; the next one
            // fails here.
            if (parser_.depth_ >= kMaxNesting) {
                parser_.Fail(line,
                             "nesting deeper than " + std::to_string(kMaxNesting) + " levels");
            }
            ++parser_.depth_;
        }
        ~Nesting() { --parser_.depth_; }
        // A copy would give the same level back twice.
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& parser_;
    };

    // Collects one string value; a high surrogate may wait for its low half in the next part.
    struct StringBuilder {
        std::string out;
        // 0 means nothing is waiting, which is unambiguous because a high half is at least 0xD800.
        char32_t pendingHigh = 0;
        // The line of the waiting half, since its lack of a partner may only show in a part
        // several lines further down.
        int pendingLine = 0;
    };

    [[noreturn]] void Fail(int line, std::string message) const {
        throw Error(source_, line, std::move(message));
    }

    // Replaces tok_, so whatever is still needed of the old token must be copied out first.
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
    // The lexer delivers keywords and dotted names as Identifier too, so the type alone is not
    // enough for an object, class or set name.
    bool AtSimpleName() const {
        return tok_.type == TokenType::Identifier && IsSimpleName(tok_.raw) && !IsKeyword(tok_.raw);
    }

    Object ParseObject() {
        Object object;
        object.line = tok_.line;
        // Called only at one of the three keywords, so what is neither of the first two is
        // 'inline'.
        object.kind = IsWord("object")      ? Object::Kind::Object
                      : IsWord("inherited") ? Object::Kind::Inherited
                                            : Object::Kind::Inline;
        const std::string keyword(tok_.raw);
        // Taken before the recursion below, so nested objects, and the lists and collections in
        // their properties, all count against the same bound.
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
            // 'end' and the object keywords are Identifier tokens as well, so they must be tested
            // before the branch for properties; the other way round 'end' would be read as a
            // property name.
            if (IsWord("end")) {
                Advance();
                return object;
            }
            if (AtObjectKeyword()) {
                object.children.push_back(ParseObject());
            } else if (tok_.type == TokenType::Identifier) {
                // One child closes the property section for good, so a property line after a
                // nested object's 'end' is an error. The tree holds the two in separate vectors
                // and could not record a mixed order.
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
        // The value carries its own line, which may differ from the property's when it starts
        // below the '='.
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
                // Must run while '{' is the current token, because the lexer then stands right
                // behind it. An Advance() before this would read the hex digits as names and
                // numbers. ReadBinary consumes the '}' itself, so the Advance() after it loads the
                // next real token.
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

    // One builder serves all parts joined by '+', which is how a surrogate pair may be split
    // between them. Each part is decoded with its own line for the messages.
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
        // A high half that ends the last part has nothing left to pair with; without this check it
        // would vanish from the text unnoticed.
        if (builder.pendingHigh != 0) {
            FailLoneSurrogate(builder.pendingLine, builder.pendingHigh);
        }
        return std::move(builder.out);
    }

    // The unit is shown in decimal however it was written: #$D83D is reported as #55357.
    [[noreturn]] void FailLoneSurrogate(int line, char32_t unit) const {
        Fail(line, "lone surrogate #" + std::to_string(unit) + " in string");
    }

    void AddText(StringBuilder& b, std::string_view text, int line) const {
        // An empty part adds no character, so it must not come between two halves: #$D83D''#$DE00
        // is still one pair.
        if (text.empty()) {
            return;
        }
        if (b.pendingHigh != 0) {
            FailLoneSurrogate(b.pendingLine, b.pendingHigh);
        }
        // Each quoted piece has to be valid by itself, so a character cannot begin as raw bytes
        // inside the quotes and be completed by a # code.
        if (!IsUtf8(text)) {
            Fail(line, "malformed UTF-8 in string");
        }
        b.out.append(text);
    }

    // Every unit either starts a pair, completes one or stands alone, and each case first checks
    // that the waiting half allows it. The order high then low is required.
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
            // Each half carries ten bits. For #$D83D#$DE00 that is 0x10000 + (0x3D << 10) + 0x200
            // = 0x1F600, written as F0 9F 98 80.
            AppendUtf8(b.out, 0x10000 + ((b.pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
            b.pendingHigh = 0;
            return;
        }
        if (b.pendingHigh != 0) {
            FailLoneSurrogate(b.pendingLine, b.pendingHigh);
        }
        // Any unit that is no surrogate is a code point already; #0 becomes a single zero byte.
        AppendUtf8(b.out, unit);
    }

    // `raw` has the shape the lexer checked: quoted parts closed, each '#' followed by digits.
    void Decode(std::string_view raw, int line, StringBuilder& b) const {
        std::size_t i = 0;
        while (i < raw.size()) {
            if (raw[i] == '\'') {
                std::size_t start = ++i;
                for (;;) {
                    // No bounds check here or at raw[i] after the '#' below: the loop relies on
                    // the closing quote and the digits the lexer insisted on. Another caller would
                    // have to ensure the same.
                    if (raw[i] != '\'') {
                        ++i;
                    } else if (i + 1 < raw.size() && raw[i + 1] == '\'') {
                        // The piece includes the first quote of the doubled pair and skips the
                        // second. From 'it''s' this adds it' and then, from the new start, the
                        // final s.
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
                        // HexValue serves both bases, since the decimal digits have the same value
                        // in each.
                        code = code * base + static_cast<char32_t>(HexValue(raw[i]));
                        // Once set, the sum stops growing, so a long run of digits cannot wrap
                        // back into range: the largest value reached is 0xFFFF * 16 + 15. The
                        // remaining digits are still consumed for the message.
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

    // Names are kept in written order and repeats are not removed. '[]' gives an empty set, but
    // after a comma a name must follow, so '[a,]' fails.
    std::vector<std::string> ParseSet() {
        const int open = tok_.line;
        std::vector<std::string> names;
        Advance();
        if (IsSymbol(']')) {
            Advance();
            return names;
        }
        for (;;) {
            // The end of the text is tested apart from other wrong tokens so that the message can
            // tell where the set was opened.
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

    // Values simply follow one another, with no separator: (1 2 3) holds three, and a comma is an
    // error from ParseValue. Strings join only through '+', so ('a' 'b') holds two values and ('a'
    // + 'b') one.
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

    // Reads items up to '>'. The collection takes the nesting level and its items take none of
    // their own; a collection inside an item's property takes the next one.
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

    // Called at the word 'item'. The body holds properties only, and an item may be empty: 'item
    // end' gives one without properties.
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
            // 'end' has been handled above, so any keyword still here is misplaced, for instance
            // an 'object' inside an item or the next 'item' before this one was closed.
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

    // Must be declared before lexer_, which keeps a reference to it: members are initialised in
    // this order and destroyed in reverse.
    std::string source_;
    Lexer lexer_;
    Token tok_;
    // Levels now open, counted by Nesting over objects, lists and collections together; sets hold
    // only names and do not count.
    int depth_ = 0;
};

} // namespace

// The tree owns its strings, so text and source may go away once this returns. The parser lives
// for one call, so calls share no state.
Object Parse(std::string_view text, std::string_view source) {
    Parser parser(text, source);
    return parser.ParseRoot();
}

} // namespace forms::formtext
