// Reader and writer of the text form description: `object Name: TClass ... end` with properties
// and nested children. Plain C++, no UI; the form loader builds components from the tree.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace forms::formtext {

struct Property;
struct Item;

struct Value {
    enum class Kind { Integer, Float, String, Identifier, Set, List, Collection, Binary };
    Kind kind = Kind::Integer;
    int line = 0;                    // 1-based line where the value starts
    std::int64_t integer = 0;        // Integer
    double number = 0;               // Float
    std::string text;                // String (UTF-8) or Identifier (as written, may be dotted)
    std::vector<std::string> names;  // Set
    std::vector<Value> values;       // List
    std::vector<Item> items;         // Collection
    std::vector<std::uint8_t> bytes; // Binary

    // An Identifier spelled True or False in any case; other identifiers are enumeration names.
    bool IsBoolean() const;
    // Requires IsBoolean().
    bool AsBoolean() const;
};

struct Property {
    std::string name; // may be dotted: Font.Name
    Value value;
    int line = 0;
};

// One element of a collection: `item ... end`.
struct Item {
    std::vector<Property> properties;
    int line = 0;
};

struct Object {
    enum class Kind { Object, Inherited, Inline }; // the keyword that opened it
    Kind kind = Kind::Object;
    std::string name, className;
    int line = 0;
    std::vector<Property> properties;
    std::vector<Object> children;
};

// Equal content, line numbers ignored. Values compare their kind and only the member that kind
// uses, so a stray `text` on an Integer does not matter (Write would not keep it either).
bool operator==(const Value& a, const Value& b);
bool operator==(const Property& a, const Property& b);
bool operator==(const Item& a, const Item& b);
bool operator==(const Object& a, const Object& b);

// "an integer", "a string", "binary data", ... for messages of the form loader.
std::string_view KindName(Value::Kind kind);

// A syntax error; what() is "<source>(<line>): <message>".
class Error : public std::runtime_error {
public:
    Error(std::string source, int line, std::string message);
    const std::string& source() const { return source_; }
    int line() const { return line_; }
    const std::string& message() const { return message_; }

private:
    std::string source_;
    int line_;
    std::string message_;
};

// Objects, collections and lists may nest this deep; deeper input is an Error, so hostile text
// cannot exhaust the stack.
inline constexpr int kMaxNesting = 256;

// Reads one root object. `source` names the text in messages (the resource name, e.g. "TFORM1").
// A UTF-8 byte order mark is skipped; LF and CR LF line ends. A #n code in a string is one UTF-16
// unit (0..65535, #0 included); surrogate halves must pair up, also across '+'. Throws Error.
Object Parse(std::string_view text, std::string_view source);

// Canonical text with two-space indent and LF line ends: printable ASCII stays quoted, any other
// character becomes #n UTF-16 units, binary data is split into lines of 64 hex digits.
// Parse(Write(x)) == x. Throws std::invalid_argument for a tree no text could give back: a name
// that is not an identifier or is a keyword, a string that is not UTF-8, a float that is not
// finite, an unknown kind.
std::string Write(const Object& root);

} // namespace forms::formtext
