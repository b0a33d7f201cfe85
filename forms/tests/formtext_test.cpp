/*
 * Pins down the form text format from both sides: Parse must turn text into the expected tree or
 * fail with the right line and message, and Write must give canonical text that parses back to an
 * equal tree. One large sample form is examined piece by piece through a fixture, while tables of
 * small texts cover values, errors and nesting. Expected trees come from small builder functions
 * and are compared with the library's equality, which ignores line numbers, so lines are checked
 * separately. When a comparison fails, the trees are printed through Write itself.
 */
#include "forms/formtext.h"

#include <cmath>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace forms::formtext {
// Failures show trees as form text, not raw bytes.
void PrintTo(const Object& o, std::ostream* os) {
    // Write throws for a tree that has no valid text. A failing test may hold such a tree, so the
    // reason is printed instead of letting the exception escape from the report.
    try {
        *os << "\n" << Write(o);
    } catch (const std::invalid_argument& e) {
        *os << "<unwritable: " << e.what() << ">";
    }
}
// Write takes a whole object, so the value is wrapped as property P of a minimal object and
// printed like any other tree.
void PrintTo(const Value& v, std::ostream* os) {
    Object o;
    o.name = "A";
    o.className = "T";
    o.properties.push_back({"P", v});
    PrintTo(o, os);
}
} // namespace forms::formtext

namespace {

using forms::formtext::Error;
using forms::formtext::Item;
using forms::formtext::kMaxNesting;
using forms::formtext::Object;
using forms::formtext::Parse;
using forms::formtext::Property;
using forms::formtext::Value;
using forms::formtext::Write;
using testing::HasSubstr;

// "رقم کنترلي", the caption of the main button.
const std::string kPersian = "\xD8\xB1\xD9\x82\xD9\x85 "
                             "\xDA\xA9\xD9\x86\xD8\xAA\xD8\xB1\xD9\x84\xD9\x8A";

const std::string kForm = R"(object Form1: TForm1
  Left = 265
  Top = -13
  Width = $FF
  Caption = 'رقم کنترلي'
  Hint = #1585#1602#1605' '#1705#1606#1578#1585#1604#1610
  Font.Name = 'Tahoma'
  Font.Style = [fsBold, fsItalic]
  Anchors = []
  Constraints.MinWidth = 130
  Scaled = False
  Color = clBtnFace
  Ratio = 2.5E3
  TitleBarButtons = <
    item
      ButtonType = suiControlBox
      PicNormal.Data = {
        0A544269746D6170
        FFFF}
    end
    item
      ButtonType = suiClose
    end>
  Items.Strings = (
    'one'
    'it''s'
    7)
  Text = 'a long string that is ' +
    'continued'#13#10'x'
  Emoji = 'smile '#55357#56832
  object Panel1: TsuiPanel
    Left = 8
    object Label1: TLabel
      Caption = #1588#1606'…'
    end
  end
  inherited Edit1: TEdit
  end
end
)";

// Returns the first property with exactly this name, or null. The pointer leads into the given
// vector and is good only while that vector lives unchanged.
const Property* Find(const std::vector<Property>& properties, const std::string& name) {
    for (const Property& p : properties)
        if (p.name == name)
            return &p;
    return nullptr;
}

// This and the builders after it set the kind and the one member that belongs to it. The line
// keeps its default, which does no harm because equality ignores lines.
Value Int(std::int64_t n) {
    Value v;
    v.kind = Value::Kind::Integer;
    v.integer = n;
    return v;
}
Value Float(double d) {
    Value v;
    v.kind = Value::Kind::Float;
    v.number = d;
    return v;
}
Value Str(std::string s) {
    Value v;
    v.kind = Value::Kind::String;
    v.text = std::move(s);
    return v;
}
// Shares the text member with Str; the kind alone tells them apart, so the identifier True and the
// string 'True' are different values.
Value Ident(std::string s) {
    Value v;
    v.kind = Value::Kind::Identifier;
    v.text = std::move(s);
    return v;
}
Value SetOf(std::vector<std::string> names) {
    Value v;
    v.kind = Value::Kind::Set;
    v.names = std::move(names);
    return v;
}
Value ListOf(std::vector<Value> values) {
    Value v;
    v.kind = Value::Kind::List;
    v.values = std::move(values);
    return v;
}
Value CollectionOf(std::vector<Item> items) {
    Value v;
    v.kind = Value::Kind::Collection;
    v.items = std::move(items);
    return v;
}
Value Bytes(std::vector<std::uint8_t> bytes) {
    Value v;
    v.kind = Value::Kind::Binary;
    v.bytes = std::move(bytes);
    return v;
}
// The kind stays at its default, a plain object; a test that needs inherited or inline sets it
// afterwards.
Object MakeObject(std::string name, std::string className, std::vector<Property> properties = {},
                  std::vector<Object> children = {}) {
    Object o;
    o.name = std::move(name);
    o.className = std::move(className);
    o.properties = std::move(properties);
    o.children = std::move(children);
    return o;
}

class FullForm : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the form is parsed anew every time, and a
    // parse failure fails all of this suite's tests.
    const Object form = Parse(kForm, "TFORM1");

    const Value& Prop(const std::string& name) {
        const Property* p = Find(form.properties, name);
        // Throwing ends the test with the missing name in the report, where going on with a null
        // pointer would crash. The reference returned lives as long as the fixture's form.
        if (p == nullptr)
            throw std::runtime_error("no property " + name);
        return p->value;
    }
};

TEST_F(FullForm, HeaderAndScalars) {
    EXPECT_EQ(form.kind, Object::Kind::Object);
    EXPECT_EQ(form.name, "Form1");
    EXPECT_EQ(form.className, "TForm1");
    EXPECT_EQ(form.line, 1);
    EXPECT_EQ(Prop("Left"), Int(265));
    EXPECT_EQ(Prop("Top"), Int(-13));
    // The $ marks a hexadecimal number, so $FF is 255. A dotted name such as Font.Name is a single
    // property name, not a nested object.
    EXPECT_EQ(Prop("Width"), Int(255));
    EXPECT_EQ(Prop("Font.Name"), Str("Tahoma"));
    EXPECT_EQ(Prop("Constraints.MinWidth"), Int(130));
    EXPECT_EQ(Prop("Color"), Ident("clBtnFace"));
    EXPECT_EQ(Prop("Ratio"), Float(2500));
    // Checked fatally, since AsBoolean throws for a value that is not a boolean. The clBtnFace
    // check shows that being an identifier is not enough.
    ASSERT_TRUE(Prop("Scaled").IsBoolean());
    EXPECT_FALSE(Prop("Scaled").AsBoolean());
    EXPECT_FALSE(Prop("Color").IsBoolean());
    EXPECT_EQ(Find(form.properties, "Font.Style")->line, 8);
}

TEST_F(FullForm, StringsAndEscapes) {
    EXPECT_EQ(Prop("Caption").text, kPersian);
    EXPECT_EQ(Prop("Hint").text, kPersian) << "the same text as #codes";
    // The + joins pieces across a line end, and #13#10 adds CR LF inside the string. The value's
    // line is 28, where it begins, not 29, where it ends.
    EXPECT_EQ(Prop("Text").text, "a long string that is continued\r\nx");
    EXPECT_EQ(Prop("Text").line, 28);
    // #55357#56832 is a UTF-16 surrogate pair, D83D DE00, that makes one character: 0x10000 + 0x3D
    // * 0x400 + 0x200 = U+1F600, four bytes in UTF-8.
    EXPECT_EQ(Prop("Emoji").text, "smile \xF0\x9F\x98\x80");
    EXPECT_EQ(Prop("Items.Strings"), ListOf({Str("one"), Str("it's"), Int(7)}));
}

TEST_F(FullForm, SetsCollectionsBinary) {
    EXPECT_EQ(Prop("Font.Style"), SetOf({"fsBold", "fsItalic"}));
    EXPECT_EQ(Prop("Anchors"), SetOf({}));

    const Value& buttons = Prop("TitleBarButtons");
    ASSERT_EQ(buttons.kind, Value::Kind::Collection);
    ASSERT_EQ(buttons.items.size(), 2u);
    EXPECT_EQ(buttons.items[0].line, 15);
    EXPECT_EQ(buttons.items[1].line, 21);
    EXPECT_EQ(*Find(buttons.items[1].properties, "ButtonType"),
              (Property{"ButtonType", Ident("suiClose")}));
    const Property* data = Find(buttons.items[0].properties, "PicNormal.Data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->line, 17);
    // The hex digits run over two lines in the sample and make one block of ten bytes; the line
    // break between them leaves no trace.
    EXPECT_EQ(data->value, Bytes({0x0A, 0x54, 0x42, 0x69, 0x74, 0x6D, 0x61, 0x70, 0xFF, 0xFF}));
}

TEST_F(FullForm, NestedChildren) {
    ASSERT_EQ(form.children.size(), 2u);
    const Object& panel = form.children[0];
    EXPECT_EQ(panel.name, "Panel1");
    EXPECT_EQ(panel.className, "TsuiPanel");
    EXPECT_EQ(panel.line, 31);
    EXPECT_EQ(panel.properties, (std::vector<Property>{{"Left", Int(8)}}));
    ASSERT_EQ(panel.children.size(), 1u);
    EXPECT_EQ(panel.children[0].name, "Label1");
    EXPECT_EQ(*Find(panel.children[0].properties, "Caption"),
              (Property{"Caption", Str("\xD8\xB4\xD9\x86\xE2\x80\xA6")}));
    // The keyword that opened the object is kept as its kind, and an empty body is valid.
    EXPECT_EQ(form.children[1].kind, Object::Kind::Inherited);
    EXPECT_TRUE(form.children[1].properties.empty());
}

struct ValueCase {
    std::string text; // the right-hand side of `P = ...`
    Value expected;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text);
}

class Values : public testing::TestWithParam<ValueCase> {};

// The text is placed on the second line of a small object, and the value's line must be 2 even
// where it runs on, as the strings joined with + do.
TEST_P(Values, ParseToExpectedValue) {
    const Object o = Parse("object A: T\n  P = " + GetParam().text + "\nend\n", "T");
    ASSERT_EQ(o.properties.size(), 1u);
    EXPECT_EQ(o.properties[0].value, GetParam().expected);
    EXPECT_EQ(o.properties[0].value.line, 2);
}

// The smallest integer is accepted although its digits without the sign would be out of range.
// Inside quotes two quotes make one, so '''' is a single quote, and # or braces mean nothing
// special. The halves of a surrogate pair may be split by an empty string or by + and a line end:
// #55357''#56832 is still one character. #65535 is the largest single code, and #$dBfF#$DfFf gives
// U+10FFFF, the largest character. Lists take values of mixed kinds without commas, and sets,
// lists, collections and binary data may be empty.
INSTANTIATE_TEST_SUITE_P(
    Table, Values,
    testing::Values(
        ValueCase{"9223372036854775807", Int(std::numeric_limits<std::int64_t>::max())},
        ValueCase{"-9223372036854775808", Int(std::numeric_limits<std::int64_t>::min())},
        ValueCase{"$7FFFFFFFFFFFFFFF", Int(std::numeric_limits<std::int64_t>::max())},
        ValueCase{"-$10", Int(-16)}, ValueCase{"$00ffFFff", Int(0xFFFFFF)},
        ValueCase{"007", Int(7)}, ValueCase{"-0.25", Float(-0.25)}, ValueCase{"1E5", Float(100000)},
        ValueCase{"1.5e-3", Float(0.0015)}, ValueCase{"''", Str("")}, ValueCase{"''''", Str("'")},
        ValueCase{"'a''b'''", Str("a'b'")}, ValueCase{"'ab'#13#10'cd'", Str("ab\r\ncd")},
        ValueCase{"#0", Str(std::string(1, '\0'))}, ValueCase{"#$41#$6a", Str("Aj")},
        ValueCase{"'#'", Str("#")}, ValueCase{"'{ // }'", Str("{ // }")},
        ValueCase{"#65535#$dBfF#$DfFf", Str("\xEF\xBF\xBF\xF4\x8F\xBF\xBF")},
        ValueCase{"#$D83D#$DE00", Str("\xF0\x9F\x98\x80")},
        ValueCase{"#55357 +\n #56832", Str("\xF0\x9F\x98\x80")},
        ValueCase{"#55357''#56832", Str("\xF0\x9F\x98\x80")},
        ValueCase{"'a'+'b'+\n\n'c'", Str("abc")}, ValueCase{"true", Ident("true")},
        ValueCase{"Form2.Button1", Ident("Form2.Button1")},
        ValueCase{"[ a ,b ]", SetOf({"a", "b"})}, ValueCase{"()", ListOf({})},
        ValueCase{"(1 (2 'x') [c] {00})",
                  ListOf({Int(1), ListOf({Int(2), Str("x")}), SetOf({"c"}), Bytes({0})})},
        ValueCase{"<>", CollectionOf({})},
        ValueCase{"<item end item P.Q = <> end>",
                  CollectionOf({Item{}, Item{{{"P.Q", CollectionOf({})}}}})},
        ValueCase{"{}", Bytes({})}, ValueCase{"{ 0a\r\n  Bc\tDE }", Bytes({0x0A, 0xBC, 0xDE})}));

struct BooleanCase {
    Value value;
    bool isBoolean;
    // Has meaning only where isBoolean is true; elsewhere AsBoolean must throw.
    bool asBoolean;
};

TEST(Booleans, OnlyTrueAndFalseIdentifiersInAnyCase) {
    // The case of the letters does not matter, but the kind does: the string 'True' and the
    // integer 1 are not booleans.
    const std::vector<BooleanCase> cases = {
        {Ident("True"), true, true},    {Ident("FALSE"), true, false}, {Ident("tRuE"), true, true},
        {Ident("Truth"), false, false}, {Str("True"), false, false},   {Int(1), false, false},
    };
    for (const BooleanCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.value));
        EXPECT_EQ(c.value.IsBoolean(), c.isBoolean);
        if (c.isBoolean)
            EXPECT_EQ(c.value.AsBoolean(), c.asBoolean);
        else
            EXPECT_THROW((void)c.value.AsBoolean(), std::logic_error);
    }
}

TEST(Framing, BomCrLfCaseAndTrailingSpaceAreAccepted) {
    const Object expected = MakeObject("A", "TA", {{"X", Int(1)}}, {MakeObject("B", "TB")});
    // All four texts must give the same tree: plain, with a byte order mark and CR LF, on a single
    // line with keywords in mixed case, and with blank space after the final end. Line breaks
    // therefore separate these tokens just as spaces do.
    const std::vector<std::string> inputs = {
        "object A: TA\n  X = 1\n  object B: TB\n  end\nend",
        "\xEF\xBB\xBFobject A: TA\r\n  X = 1\r\n  object B: TB\r\n  end\r\nend\r\n",
        "OBJECT A:TA X=1 Object B :TB END End",
        "object A: TA\n  X = 1\n  object B: TB\n  end\nend\n\n \t\r\n",
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        const Object o = Parse(input, "T");
        EXPECT_EQ(o, expected);
    }
    EXPECT_EQ(Parse(inputs[1], "T").children.at(0).line, 3) << "CR LF counts as one line end";
    EXPECT_EQ(Parse("object A: TA\r\r  X = 1\rend", "T").properties.at(0).line, 3)
        << "a lone CR ends a line";
}

struct ErrorCase {
    std::string input;
    int line;
    std::string message; // a fragment of Error::message()
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.input);
}

class Errors : public testing::TestWithParam<ErrorCase> {};

// Parse must throw, and the error is checked through all its parts. The what() text is put
// together from them, as in TFORM1(2): followed by the message.
TEST_P(Errors, NameLineAndCause) {
    const ErrorCase& c = GetParam();
    try {
        Parse(c.input, "TFORM1");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.line(), c.line) << e.what();
        EXPECT_THAT(e.message(), HasSubstr(c.message));
        EXPECT_EQ(e.source(), "TFORM1");
        EXPECT_EQ(std::string(e.what()), "TFORM1(" + std::to_string(c.line) + "): " + e.message());
    }
}

const std::string kHead = "object Form1: TForm1\n";

INSTANTIATE_TEST_SUITE_P(
    Structure, Errors,
    testing::Values(
        ErrorCase{"", 1, "expected 'object', 'inherited' or 'inline' but found end of text"},
        ErrorCase{"\n\nForm1: TForm1", 3, "expected 'object', 'inherited' or 'inline'"},
        ErrorCase{"object : T\nend", 1, "expected an object name after 'object' but found ':'"},
        ErrorCase{"object end: T\nend", 1, "expected an object name after 'object'"},
        ErrorCase{"object A T\nend", 1, "expected ':' after object name 'A' but found 'T'"},
        ErrorCase{"object A: T.U\nend", 1, "expected a class name after 'A:' but found 'T.U'"},
        ErrorCase{kHead + "  Caption 'abc'\nend", 2,
                  "expected '=' after property name 'Caption' but found string 'abc'"},
        ErrorCase{kHead + "  Caption = abc\n", 3,
                  "missing 'end' for object 'Form1' opened on line 1"},
        ErrorCase{kHead + "  object B: TB\n    X = 1\nend", 4,
                  "missing 'end' for object 'Form1' opened on line 1"},
        ErrorCase{kHead + "  object B: TB\n  end\n  Left = 1\nend", 4,
                  "property 'Left' must come before the child objects of 'Form1'"},
        ErrorCase{kHead + "  = 1\nend", 2,
                  "expected a property name, 'object' or 'end' in object 'Form1' but found '='"},
        ErrorCase{kHead + "  Caption =\nend", 3,
                  "expected a value for property 'Caption' but found 'end'"},
        ErrorCase{kHead + "  Caption = >\nend", 2, "expected a value for property 'Caption'"},
        ErrorCase{kHead + "end\nend", 3, "unexpected 'end' after the final 'end'"},
        ErrorCase{kHead + "end\n\n  x", 4, "unexpected 'x' after the final 'end'"},
        ErrorCase{kHead + "  Font. = 1\nend", 2, "expected a name after 'Font.'"},
        ErrorCase{kHead + "  A = 1 % 2\nend", 2, "unexpected character '%'"},
        ErrorCase{kHead + "  A = \xD8\xB1\nend", 2, "unexpected character '\xD8\xB1' (U+0631)"},
        ErrorCase{kHead + "  A = \x01\nend", 2, "unexpected character U+0001"},
        ErrorCase{kHead + "  A = \xFF\nend", 2, "unexpected character byte 0xFF"},
        ErrorCase{kHead + "  // comment\nend", 2, "unexpected character '/'"},
        ErrorCase{"object A: T\r\n  X = 1\r\n  Y 2\r\nend", 3,
                  "expected '=' after property name 'Y'"}));

// The limits are those of a signed 64-bit integer, and hexadecimal numbers don't wrap to negative
// ones: $8000000000000000 is one past the maximum and refused. A sign must touch its digits, and a
// point or an E needs digits after it.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Errors,
    testing::Values(ErrorCase{kHead + "  A = 9223372036854775808\nend", 2,
                              "integer out of range: 9223372036854775808"},
                    ErrorCase{kHead + "  A = -9223372036854775809\nend", 2, "integer out of range"},
                    ErrorCase{kHead + "  A = $8000000000000000\nend", 2, "integer out of range"},
                    ErrorCase{kHead + "  A = 99999999999999999999999999999999999999999\nend", 2,
                              "integer out of range"},
                    ErrorCase{kHead + "  A = 1e999\nend", 2, "number out of range: 1e999"},
                    ErrorCase{kHead + "  A = 12abc\nend", 2, "malformed number '12abc'"},
                    ErrorCase{kHead + "  A = 1E\nend", 2, "malformed number '1E'"},
                    ErrorCase{kHead + "  A = 1.5.3\nend", 2, "malformed number '1.5.3'"},
                    ErrorCase{kHead + "  A = 1.\nend", 2, "malformed number '1.'"},
                    ErrorCase{kHead + "  A = $\nend", 2, "malformed number '$'"},
                    ErrorCase{kHead + "  A = - 1\nend", 2, "unexpected character '-'"}));

INSTANTIATE_TEST_SUITE_P(
    Strings, Errors,
    testing::Values(
        ErrorCase{kHead + "  Caption = 'abc\nend", 2, "unterminated string"},
        ErrorCase{kHead + "  Caption = 'abc", 2, "unterminated string"},
        ErrorCase{kHead + "  Caption = 'a'#13'b\r\nc'\nend", 2, "unterminated string"},
        ErrorCase{kHead + "\n  Caption = #70000\nend", 3, "invalid character code #70000"},
        ErrorCase{kHead + "  Caption = #65536\nend", 2, "invalid character code #65536"},
        ErrorCase{kHead + "  Caption = #$110000\nend", 2, "invalid character code #$110000"},
        ErrorCase{kHead + "  Caption = #99999999999999999999999\nend", 2,
                  "invalid character code #99999999999999999999999"},
        ErrorCase{kHead + "  Caption = 'a'#55357\nend", 2, "lone surrogate #55357"},
        ErrorCase{kHead + "  Caption = #56832'a'\nend", 2, "lone surrogate #56832"},
        ErrorCase{kHead + "  Caption = #55357'x'#56832\nend", 2, "lone surrogate #55357"},
        ErrorCase{kHead + "  Caption = #55357#55357\nend", 2, "lone surrogate #55357"},
        ErrorCase{kHead + "  Caption = #55357 +\n 'x'\nend", 2, "lone surrogate #55357"},
        ErrorCase{kHead + "  Caption = 'ab\xFF'\nend", 2, "malformed UTF-8 in string"},
        ErrorCase{kHead + "  Caption = '\xC0\xAF'\nend", 2, "malformed UTF-8"},
        ErrorCase{kHead + "  Caption = '\xED\xA0\x80'\nend", 2, "malformed UTF-8"},
        ErrorCase{kHead + "  Caption = '\xD8'\nend", 2, "malformed UTF-8"},
        ErrorCase{kHead + "  Caption = #\nend", 2, "expected digits after '#'"},
        ErrorCase{kHead + "  Caption = #$\nend", 2, "expected hex digits after '#$'"},
        ErrorCase{kHead + "  Caption = #12abc\nend", 2, "malformed character code '#12abc'"},
        ErrorCase{kHead + "  Caption = 'a' +\n  5\nend", 3,
                  "expected a string after '+' but found '5'"},
        ErrorCase{kHead + "  Caption = 'a' +\nend", 3,
                  "expected a string after '+' but found 'end'"},
        ErrorCase{kHead + "  Caption = 'a' 'b'\nend", 2,
                  "expected a property name, 'object' or 'end' in object 'Form1' but found string "
                  "'b'"}));

INSTANTIATE_TEST_SUITE_P(
    Compounds, Errors,
    testing::Values(
        ErrorCase{kHead + "  S = [a,]\nend", 2, "expected a name in set but found ']'"},
        ErrorCase{kHead + "  S = [a b]\nend", 2, "expected ',' or ']' in set but found 'b'"},
        ErrorCase{kHead + "  S = [a.b]\nend", 2, "expected a name in set but found 'a.b'"},
        ErrorCase{kHead + "  S = [1]\nend", 2, "expected a name in set but found '1'"},
        ErrorCase{kHead + "  S = [a", 2, "missing ']' for set opened on line 2"},
        ErrorCase{kHead + "  L = (\n    'a'\n    =)\nend", 4,
                  "expected a value or ')' in list but found '='"},
        ErrorCase{kHead + "  L = (\n    'a'\n", 4, "missing ')' for list opened on line 2"},
        ErrorCase{kHead + "  C = < foo >\nend", 2,
                  "expected 'item' or '>' in collection but found 'foo'"},
        ErrorCase{kHead + "  C = <\n    item\n    end\n", 5,
                  "missing '>' for collection opened on line 2"},
        ErrorCase{kHead + "  C = <\n    item\n      A = 1\n", 5,
                  "missing 'end' for item opened on line 3"},
        ErrorCase{kHead + "  C = <\n    item\n      object B: TB\n", 4,
                  "expected a property name or 'end' in item but found 'object'"},
        ErrorCase{kHead + "  B = {\n    0A0\n  }\nend", 4,
                  "odd number of hex digits in binary data"},
        ErrorCase{kHead + "  B = {\n    0AG0}\nend", 3, "invalid character 'G' in binary data"},
        ErrorCase{kHead + "  B = {\n    0A0B\n", 4,
                  "missing '}' for binary data opened on line 2"}));

struct NestingCase {
    std::string name;
    std::function<std::string(int)> make; // text nesting `levels` deep, the root object included
};

void PrintTo(const NestingCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

class Nesting : public testing::TestWithParam<NestingCase> {};

TEST_P(Nesting, LimitIsAnErrorNotACrash) {
    const auto& make = GetParam().make;
    // The limit itself, 256 levels, must pass and 257 must fail, so an off-by-one shows in either
    // direction. The 100000 levels check that parsing stops at the limit instead of recursing
    // until the stack runs out.
    EXPECT_NO_THROW(Parse(make(kMaxNesting), "T"));
    for (int levels : {kMaxNesting + 1, 100000}) {
        try {
            Parse(make(levels), "T");
            ADD_FAILURE() << levels << " levels accepted";
        } catch (const Error& e) {
            EXPECT_THAT(e.message(), HasSubstr("nesting deeper than 256 levels"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Nesting,
    testing::Values(NestingCase{"Objects",
                                [](int n) {
                                    return Repeat("object A: T\n", n) + Repeat("end\n", n);
                                }},
                    NestingCase{"Lists",
                                [](int n) {
                                    // The root object takes one level, so n - 1 lists bring the
                                    // depth to n. For n = 3 the value is (()).
                                    return "object A: T\n P = " + Repeat("(", n - 1) +
                                           Repeat(")", n - 1) + "\nend";
                                }},
                    NestingCase{"Collections",
                                [](int n) {
                                    // A collection and its item count as one level together, so
                                    // this too repeats n - 1 times. The innermost property gets
                                    // the value 1.
                                    return "object A: T\n P = " + Repeat("<item P = ", n - 1) +
                                           "1" + Repeat(" end>", n - 1) + "\nend";
                                }}),
    [](const testing::TestParamInfo<NestingCase>& info) { return info.param.name; });

TEST(Write, CanonicalText) {
    Item item;
    // At 33 bytes the data is one longer than a line of hex digits holds, so the last byte must go
    // on a line of its own.
    item.properties = {{"ButtonType", Ident("suiClose")},
                       {"Data", Bytes(std::vector<std::uint8_t>(33, 0xAB))}};
    Object child = MakeObject("Label1", "TLabel", {{"Caption", Str("it's " + kPersian + "\t!")}});
    child.kind = Object::Kind::Inline;
    const Object root = MakeObject("Form1", "TForm1",
                                   {{"Left", Int(-5)},
                                    {"Ratio", Float(100)},
                                    {"Small", Float(1.5e-7)},
                                    {"Emoji", Str("\xF0\x9F\x98\x80")},
                                    {"Empty", Str("")},
                                    {"Font.Style", SetOf({"fsBold", "fsItalic"})},
                                    {"None", SetOf({})},
                                    {"Lines", ListOf({Str("a"), Int(2), ListOf({})})},
                                    {"Buttons", CollectionOf({item, Item{}})},
                                    {"NoItems", CollectionOf({})},
                                    {"Blob", Bytes({})}},
                                   {child});
    // Ratio is written 100.0 because 100 would be read back as an Integer. Characters beyond ASCII
    // and control characters become decimal codes, those above 65535 as a surrogate pair. The
    // closing bracket of a list, collection or binary block follows its last element on the same
    // line, and children come after the properties.
    const std::string expected = "object Form1: TForm1\n"
                                 "  Left = -5\n"
                                 "  Ratio = 100.0\n"
                                 "  Small = 1.5e-07\n"
                                 "  Emoji = #55357#56832\n"
                                 "  Empty = ''\n"
                                 "  Font.Style = [fsBold, fsItalic]\n"
                                 "  None = []\n"
                                 "  Lines = (\n"
                                 "    'a'\n"
                                 "    2\n"
                                 "    ())\n"
                                 "  Buttons = <\n"
                                 "    item\n"
                                 "      ButtonType = suiClose\n"
                                 "      Data = {\n"
                                 "        " +
                                 Repeat("AB", 32) +
                                 "\n"
                                 "        AB}\n"
                                 "    end\n"
                                 "    item\n"
                                 "    end>\n"
                                 "  NoItems = <>\n"
                                 "  Blob = {}\n"
                                 "  inline Label1: TLabel\n"
                                 "    Caption = 'it''s '#1585#1602#1605' "
                                 "'#1705#1606#1578#1585#1604#1610#9'!'\n"
                                 "  end\n"
                                 "end\n";
    EXPECT_EQ(Write(root), expected);
    EXPECT_EQ(Parse(expected, "T"), root);
}

class RoundTrip : public testing::TestWithParam<std::string> {};

TEST_P(RoundTrip, WriteThenParseGivesTheSameTree) {
    const Object parsed = Parse(GetParam(), "T");
    // The sample's own layout and number notation need not survive, so the trees are compared
    // instead. Writing the second tree must then repeat the first text exactly, so saving a form
    // again changes nothing.
    const std::string written = Write(parsed);
    const Object again = Parse(written, "T");
    EXPECT_EQ(again, parsed) << written;
    EXPECT_EQ(Write(again), written) << "the canonical text is stable";
}

// The samples go to the edges: control codes, the highest surrogate pair, negative zero, the
// smallest integer, doubles near both ends of the range, and nested empty compounds. The last one
// holds 72 bytes, which Write breaks into lines of 32, 32 and 8.
INSTANTIATE_TEST_SUITE_P(
    Samples, RoundTrip,
    testing::Values(kForm, "inherited A: T\nend",
                    "object A: T\n  S = #0#1#127'x'#160#65535#56319#57343\n  F = -0.0\n"
                    "  G = 123456789.123456789\n  H = 2.2250738585072014E-308\n"
                    "  I = -9223372036854775808\n  J = 1.7976931348623157e308\n"
                    "  K = (((1)) <item X = (<>) end>)\nend",
                    "object A: T\n  B = {" + Repeat("0123456789abcdef", 9) + "}\nend"));

struct UnwritableCase {
    std::string name;
    Object tree;
};

void PrintTo(const UnwritableCase& c, std::ostream* os) {
    *os << c.name;
}

Object WithValue(Value v) {
    return MakeObject("A", "T", {{"P", std::move(v)}});
}

// The loop starts at 1 because the empty list it begins with is the first level. DeepList(3) gives
// the value ((())).
Object DeepList(int levels) {
    Value v = ListOf({});
    for (int i = 1; i < levels; ++i)
        v = ListOf({v});
    return WithValue(v);
}

class Unwritable : public testing::TestWithParam<UnwritableCase> {};

TEST_P(Unwritable, WriteRefusesWhatCouldNotBeReadBack) {
    EXPECT_THROW(Write(GetParam().tree), std::invalid_argument);
}

// These trees would give text that Parse refuses or reads as something else. A property called End
// would close the object, X.T is no class name, and NaN and infinity have no number notation.
// TooDeep nests 256 lists, which with the root object makes 257 levels, one too many.
INSTANTIATE_TEST_SUITE_P(
    Table, Unwritable,
    testing::Values(UnwritableCase{"EmptyName", MakeObject("", "T")},
                    UnwritableCase{"DigitName", MakeObject("1A", "T")},
                    UnwritableCase{"DottedClass", MakeObject("A", "X.T")},
                    UnwritableCase{"KeywordProperty", MakeObject("A", "T", {{"End", Int(1)}})},
                    UnwritableCase{"EmptyDotPart", MakeObject("A", "T", {{"Font..Name", Int(1)}})},
                    UnwritableCase{"SpaceInIdentifier", WithValue(Ident("cl Red"))},
                    UnwritableCase{"KeywordIdentifier", WithValue(Ident("object"))},
                    UnwritableCase{"DottedSetElement", WithValue(SetOf({"a.b"}))},
                    UnwritableCase{"NotUtf8", WithValue(Str("\xC3"))},
                    UnwritableCase{"NaN", WithValue(Float(std::nan("")))},
                    UnwritableCase{"Infinity", WithValue(Float(HUGE_VAL))},
                    UnwritableCase{"TooDeep", DeepList(kMaxNesting)}),
    [](const testing::TestParamInfo<UnwritableCase>& info) { return info.param.name; });

TEST(Equality, IgnoresLinesButNotContent) {
    Value a = Int(1), b = Int(1);
    a.line = 3;
    // Equality looks at the member that goes with the kind, so leftover text in an Integer does
    // not count.
    b.text = "ignored for an Integer";
    EXPECT_EQ(a, b);
    EXPECT_NE(Int(1), Float(1));
    EXPECT_NE(Str("a"), Ident("a"));
    Object x = MakeObject("A", "T");
    Object y = x;
    // The kind is content: inherited and object differ even with the same name and class.
    y.kind = Object::Kind::Inherited;
    EXPECT_NE(x, y);
}

} // namespace
