// Renders the DeepBlue style's own title-bar pictures (four button kinds in three states and the
// three sections) and prints them as description text for a TsuiForm:
//   TitleBarButtons = < item ... PicNormal.Data = { ... } ... end >
//   TitleBarSections = < ... >
// With --png DIR it also writes each picture to DIR as a PNG file.
//
// Usage: skin_style_pictures [--png DIR]   (QT_QPA_PLATFORM=offscreen where there is no display)
#include "forms/application.h"
#include "forms/formtext.h"
#include "skin/styles.h"

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace {

using forms::formtext::Item;
using forms::formtext::Property;
using forms::formtext::Value;
using skin::TsuiButtonState;
using skin::TsuiTitleBarAlign;
using skin::TsuiTitleBarButtonType;
using skin::TsuiUIStyle;

// Selects the style that is drawn. The UIStyle property in main is written as separate text, so a
// change here needs the same change there.
constexpr TsuiUIStyle kStyle = TsuiUIStyle::DeepBlue;

// Ident, Integer and Bytes each set the kind together with the one field that belongs to it. Keep
// the two in step, since kind tells which field holds the data.
Value Ident(std::string name) {
    Value v;
    v.kind = Value::Kind::Identifier;
    v.text = std::move(name);
    return v;
}

Value Integer(int n) {
    Value v;
    v.kind = Value::Kind::Integer;
    v.integer = n;
    return v;
}

// Takes the vector by value and moves it on, so a picture's bytes passed as a temporary are not
// copied.
Value Bytes(std::vector<std::uint8_t> bytes) {
    Value v;
    v.kind = Value::Kind::Binary;
    v.bytes = std::move(bytes);
    return v;
}

Property Prop(std::string name, Value v) {
    return {std::move(name), std::move(v), 0};
}

// An empty pngDir means that no files are wanted, and SaveToFile is then not called at all. A
// failed write is reported but doesn't stop the run, because the description is built from the
// bitmap and not from the file.
struct Output {
    std::string pngDir;
    void Save(const forms::TBitmap& bitmap, const std::string& name) const {
        if (!pngDir.empty() && !bitmap.SaveToFile(pngDir + "/" + name + ".png")) {
            std::fprintf(stderr, "skin_style_pictures: cannot write %s/%s.png\n", pngDir.c_str(),
                         name.c_str());
        }
    }
};

// The bitmap is exactly as large as the button, so the drawing starts at the origin with no
// margin. The optional file and the returned PNG bytes come from the same bitmap.
std::vector<std::uint8_t> ButtonPicture(TsuiTitleBarButtonType type, TsuiButtonState state,
                                        const std::string& name, const Output& out) {
    const forms::TSize size = skin::TitleButtonSize(kStyle, type);
    forms::TBitmap bitmap(size.cx, size.cy);
    skin::DrawTitleButton(bitmap.Canvas(), kStyle, type, state, {0, 0, size.cx, size.cy});
    out.Save(bitmap, name);
    return bitmap.SavePng();
}

// The height always comes from the style, while the caller chooses the width, because the sections
// differ only in that direction.
std::vector<std::uint8_t> SectionPicture(TsuiTitleBarAlign align, int width,
                                         const std::string& name, const Output& out) {
    const int height = skin::StyleOf(kStyle).titleBarHeight;
    forms::TBitmap bitmap(width, height);
    skin::DrawTitleSection(bitmap.Canvas(), kStyle, align, {0, 0, width, height});
    out.Save(bitmap, name);
    return bitmap.SavePng();
}

} // namespace

int main(int argc, char** argv) {
    Output out;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The bound check makes a trailing --png without a directory end in the usage message. The
        // ++i consumes the directory, so it isn't taken for another option; if --png is repeated,
        // the last directory wins.
        if (arg == "--png" && i + 1 < argc) {
            out.pngDir = argv[++i];
        } else {
            std::fprintf(stderr, "usage: skin_style_pictures [--png DIR]\n");
            return 2;
        }
    }
    try {
        forms::Application->Initialize();

        // ident is the text written into the description, file the part used in picture names;
        // type selects what is drawn. All three must describe the same button.
        struct Kind {
            TsuiTitleBarButtonType type;
            const char* ident;
            const char* file;
        };
        const Kind kinds[] = {
            {TsuiTitleBarButtonType::suiControlBox, "suiControlBox", "controlbox"},
            {TsuiTitleBarButtonType::suiClose, "suiClose", "close"},
            {TsuiTitleBarButtonType::suiMax, "suiMax", "max"},
            {TsuiTitleBarButtonType::suiMin, "suiMin", "min"},
        };
        struct State {
            TsuiButtonState state;
            const char* property;
            const char* file;
        };
        const State states[] = {
            {TsuiButtonState::Normal, "PicNormal.Data", "normal"},
            {TsuiButtonState::MouseOn, "PicMouseOn.Data", "mouseon"},
            {TsuiButtonState::MouseDown, "PicMouseDown.Data", "mousedown"},
        };
        Value buttons;
        buttons.kind = Value::Kind::Collection;
        for (const Kind& k : kinds) {
            Item item;
            // These properties are the same for all four kinds except ButtonType. The three
            // pictures are appended after them, in the order of the states table.
            item.properties = {Prop("ButtonType", Ident(k.ident)),
                               Prop("UIStyle", Ident("DeepBlue")),
                               Prop("Transparent", Ident("False")), Prop("Top", Integer(2)),
                               Prop("Visible", Ident("True"))};
            for (const State& s : states) {
                // For the close button in its normal state this gives button-close-normal; Output
                // adds the directory and the ending.
                const std::string file = std::string("button-") + k.file + "-" + s.file;
                item.properties.push_back(
                    Prop(s.property, Bytes(ButtonPicture(k.type, s.state, file, out))));
            }
            buttons.items.push_back(std::move(item));
        }

        struct Section {
            TsuiTitleBarAlign align;
            const char* ident;
            int width;
            bool autoSize, stretch;
        };
        // The two end sections have a fixed width and size themselves to their picture. The client
        // section stretches instead, so a picture 10 pixels wide is enough for it.
        const Section sections[] = {
            {TsuiTitleBarAlign::suiLeft, "suiLeft", skin::kTitleSectionWidth, true, false},
            {TsuiTitleBarAlign::suiRight, "suiRight", skin::kTitleSectionWidth, true, false},
            {TsuiTitleBarAlign::suiClient, "suiClient", 10, false, true},
        };
        Value bar;
        bar.kind = Value::Kind::Collection;
        for (const Section& s : sections) {
            Item item;
            const auto flag = [](bool b) { return Ident(b ? "True" : "False"); };
            // Adding 3 to the pointer skips the leading "sui", so suiLeft gives section-Left.
            // Every ident in the table must therefore start with a prefix of three characters.
            const std::string file = std::string("section-") + (s.ident + 3);
            item.properties = {
                Prop("Align", Ident(s.ident)), Prop("Width", Integer(s.width)),
                Prop("AutoSize", flag(s.autoSize)), Prop("Stretch", flag(s.stretch)),
                Prop("Picture.Data", Bytes(SectionPicture(s.align, s.width, file, out)))};
            bar.items.push_back(std::move(item));
        }

        forms::formtext::Object panel;
        panel.name = "suiForm1";
        panel.className = "TsuiForm";
        // The collections hold the bytes of all the pictures, so they are moved rather than
        // copied; don't use buttons or bar after this.
        panel.properties = {Prop("TitleBarButtons", std::move(buttons)),
                            Prop("TitleBarSections", std::move(bar))};
        // Only the property lines: they go into the panel's object in a description.
        const std::string text = forms::formtext::Write(panel);
        // Skips the object's header line. Searching backwards for "end" then finds the one that
        // closes the panel and not one that closes an item. From "object X", "A = 1", "end" on
        // three lines, only "A = 1" is left.
        const std::size_t first = text.find('\n') + 1;
        const std::size_t last = text.rfind("end");
        // Only the description goes to standard output, while messages go to standard error, so
        // the output can be redirected straight into a file.
        std::fputs(text.substr(first, last - first).c_str(), stdout);
        forms::Application->Finalize();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skin_style_pictures: %s\n", e.what());
        return 1;
    }
    return 0;
}
