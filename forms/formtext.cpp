// The description's tree: equality ignoring lines, the kinds' names and the syntax error.
#include "forms/formtext.h"

#include "forms/formtext_syntax.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace forms::formtext {

using detail::EqualsNoCase;
using detail::Excerpt;

// The kind is tested first, so a String that holds the text True is not a boolean; the word has to
// be unquoted.
bool Value::IsBoolean() const {
    return kind == Kind::Identifier && (EqualsNoCase(text, "True") || EqualsNoCase(text, "False"));
}

// Once IsBoolean() has passed, the text can only be True or False, so a single comparison settles
// it: TRUE gives true, false gives false.
bool Value::AsBoolean() const {
    if (!IsBoolean()) {
        throw std::logic_error("'" + Excerpt(text) + "' is not True or False");
    }
    return EqualsNoCase(text, "True");
}

// Lists and collections recurse through the vectors' own ==, so length and order count. Text
// compares by exact spelling: True and true are both booleans yet unequal here.
bool operator==(const Value& a, const Value& b) {
    if (a.kind != b.kind) {
        return false;
    }
    switch (a.kind) {
    case Value::Kind::Integer:
        return a.integer == b.integer;
    case Value::Kind::Float:
        // Plain double comparison: 0.0 equals -0.0, and a NaN does not even equal itself.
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
    // Reached only when kind holds a number outside the enumeration.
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

// Each phrase brings its own article, so a message can insert it as it stands.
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

// The base class is initialised before the members, so what() is built while source and message
// still hold their text; the moves come afterwards.
Error::Error(std::string source, int line, std::string message)
    : std::runtime_error(source + "(" + std::to_string(line) + "): " + message),
      source_(std::move(source)), line_(line), message_(std::move(message)) {}

} // namespace forms::formtext
