/*
 * Shows a message in a modal window of the skin's style, built anew for each call and destroyed
 * once it has closed. ShowModal passes one Layout through the steps in a fixed order: Measure
 * finds the text sizes and the reading direction, LayOut turns them into rectangles, and Build
 * creates the form, its TsuiForm panel and the parts on it. OnBuilt then gets the finished window
 * before it opens. The parts carry fixed names, by which PartsOf finds them again.
 */
#include "skin/suimessagedialog.h"

#include "forms/application.h"
#include "forms/text.h"
#include "skin/suibutton.h"
#include "skin/suiform.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace skin {

using forms::TCanvas;
using forms::TRect;
using forms::TSize;

namespace {

constexpr int kMarginX = 24;      // from the panel's sides to the text or the buttons
constexpr int kGapAbove = 20;     // title bar to text
constexpr int kGapBelow = 18;     // text to buttons
constexpr int kMarginBottom = 14; // buttons to the bottom edge
constexpr int kIconSize = 32, kIconGap = 12;
constexpr int kButtonHeight = 25, kButtonMinWidth = 75, kButtonGap = 8;
constexpr int kMinimumWidth = 220;

// The text of the message, centred line by line.
class MessageText : public forms::TCustomControl {
public:
    explicit MessageText(forms::TComponent* owner) : TCustomControl(owner) {
        SetAccessibleRole(forms::TAccessibleRole::arStaticText); // read out as text, its name
    }

protected:
    void Paint() override {
        TCanvas& canvas = Canvas();
        canvas.Brush.Style = forms::TBrushStyle::bsSolid;
        // Filled with the parent's colour, so that the text seems to stand on the panel itself;
        // the control's own colour serves only without a parent.
        canvas.Brush.Color = Parent() != nullptr ? Parent()->Color() : Color();
        canvas.FillRect(ClientRect());
        canvas.Font.Assign(Font());
        canvas.Brush.Style = forms::TBrushStyle::bsClear;
        canvas.TextRect(ClientRect(), text_,
                        forms::tfCenter | forms::tfVCenter | forms::tfWordBreak);
    }
    // A new text only repaints; the size stays as Build set it.
    void TextChanged() override { Invalidate(); }
};

// The icon of the message, drawn by code.
class MessageIcon : public forms::TCustomControl {
public:
    explicit MessageIcon(forms::TComponent* owner) : TCustomControl(owner) {}
    void SetKind(TsuiIconType kind) {
        kind_ = kind;
        Invalidate();
    }

protected:
    void Paint() override {
        TCanvas& canvas = Canvas();
        const TRect r = ClientRect();
        canvas.Brush.Style = forms::TBrushStyle::bsSolid;
        canvas.Brush.Color = Parent() != nullptr ? Parent()->Color() : Color();
        canvas.FillRect(r);
        // Smooths the slanted and round shapes. It is switched off again before the upright bars
        // are filled, which keeps their edges sharp.
        canvas.SetAntialiasing(true);
        // One pixel in from each side: in an icon of 32 the disc spans 1 to 31.
        const TRect disc = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        const int cx = r.left + r.Width() / 2;
        const auto fill = [&](const TRect& area, forms::TColor c) {
            canvas.Brush.Style = forms::TBrushStyle::bsSolid;
            canvas.Brush.Color = c;
            canvas.FillRect(area);
        };
        const auto gloss = [&](forms::TColor c) {
            // A soft highlight over the upper part of a disc.
            canvas.Pen.Style = forms::TPenStyle::psClear;
            canvas.Brush.Color = c;
            canvas.Ellipse({disc.left + 5, disc.top + 2, disc.right - 5, disc.top + 14});
        };
        switch (kind_) {
        case TsuiIconType::suiNone:
            return;
        case TsuiIconType::suiWarning:
            canvas.Pen = {forms::RGBToColor(160, 104, 0), 1, forms::TPenStyle::psSolid};
            canvas.Brush.Color = forms::RGBToColor(252, 200, 40);
            canvas.Polygon(
                {{cx, r.top + 2}, {r.right - 2, r.bottom - 3}, {r.left + 1, r.bottom - 3}});
            canvas.SetAntialiasing(false);
            // The two bars of an exclamation mark, 3 pixels wide: the stroke from 11 to 21 and the
            // dot from 23 to 26.
            fill({cx - 1, r.top + 11, cx + 2, r.top + 21}, forms::RGBToColor(40, 30, 10));
            fill({cx - 1, r.top + 23, cx + 2, r.top + 26}, forms::RGBToColor(40, 30, 10));
            return;
        case TsuiIconType::suiStop:
            canvas.Pen = {forms::RGBToColor(130, 16, 10), 1, forms::TPenStyle::psSolid};
            canvas.Brush.Color = forms::RGBToColor(214, 44, 30);
            canvas.Ellipse(disc);
            gloss(forms::RGBToColor(230, 96, 80));
            // The cross, drawn after the highlight so that it lies on top. In an icon of 32 its
            // strokes run between 11 and 20 both ways.
            canvas.Pen = {forms::clWhite, 3, forms::TPenStyle::psSolid};
            canvas.MoveTo(r.left + 11, r.top + 11);
            canvas.LineTo(r.right - 12, r.bottom - 12);
            canvas.MoveTo(r.right - 12, r.top + 11);
            canvas.LineTo(r.left + 11, r.bottom - 12);
            return;
        // These two share the blue disc and leave the switch by break to get their sign below; the
        // other kinds are finished and return.
        case TsuiIconType::suiInformation:
        case TsuiIconType::suiHelp:
            canvas.Pen = {forms::RGBToColor(16, 50, 130), 1, forms::TPenStyle::psSolid};
            canvas.Brush.Color = forms::RGBToColor(40, 100, 210);
            canvas.Ellipse(disc);
            gloss(forms::RGBToColor(92, 144, 232));
            break;
        }
        if (kind_ == TsuiIconType::suiInformation) {
            canvas.SetAntialiasing(false);
            // The letter i, made of bars around the middle: the dot, the stem, the short stroke at
            // its upper left and the foot.
            fill({cx - 2, r.top + 7, cx + 2, r.top + 11}, forms::clWhite);
            fill({cx - 2, r.top + 13, cx + 2, r.top + 25}, forms::clWhite);
            fill({cx - 4, r.top + 13, cx - 2, r.top + 15}, forms::clWhite);
            fill({cx - 4, r.top + 23, cx + 4, r.top + 25}, forms::clWhite);
            return;
        }
        // Only suiHelp comes this far; its question mark is drawn as text.
        canvas.Font.SetName("Tahoma");
        canvas.Font.SetHeight(-22);
        canvas.Font.SetStyle(forms::fsBold);
        canvas.Font.SetColor(forms::clWhite);
        canvas.Brush.Style = forms::TBrushStyle::bsClear;
        canvas.TextRect(r, "?", forms::tfCenter | forms::tfVCenter | forms::tfSingleLine);
    }

private:
    TsuiIconType kind_ = TsuiIconType::suiNone;
};

// A button of the message window: Escape on it cancels the window, Ctrl+C (or Ctrl+Insert)
// copies the message, as the platform's message box does. The first holds the focus when the
// window opens, and Enter presses it: a screen reader announces it as the default.
class MessageButton : public TsuiButton {
public:
    explicit MessageButton(forms::TComponent* owner) : TsuiButton(owner) {}
    bool first = false;
    std::string message;
    unsigned AccessibleState() const override {
        // Adds to the state the button reports anyway, so nothing from the base class is lost.
        return TsuiButton::AccessibleState() | (first ? forms::asDefault : 0u);
    }

protected:
    void KeyDown(int key, forms::TShiftState s) override {
        // Closes the form without pressing any button, and the key goes no further.
        if (key == forms::vkEscape) {
            if (forms::TForm* form = ParentForm()) {
                form->Close();
            }
            return;
        }
        // The mask ignores other bits of the shift state but wants Ctrl alone of these three:
        // Ctrl+Shift+C is passed on to the base button like any other key.
        if ((key == 'C' || key == forms::vkInsert) &&
            (s & (forms::ssCtrl | forms::ssAlt | forms::ssShift)) == forms::ssCtrl) {
            forms::SetClipboardText(message);
            return;
        }
        TsuiButton::KeyDown(key, s);
    }
};

std::vector<std::string> Lines(const std::string& text) {
    // Splits at each line feed and drops one carriage return before it. Empty lines are kept, as
    // Measure has to give them height: "a\r\n\nb" becomes "a", "" and "b". There is at least one
    // line, even for an empty text.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        // For the last line the count is npos itself, which takes all that remains.
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        if (end == std::string::npos) {
            return lines;
        }
        start = end + 1;
    }
}

int CheckedIndex(int n) {
    // Button numbers start at 1 and the arrays at 0, so button 3 is entry 2. A number out of range
    // throws before it can reach an array.
    if (n < 1 || n > TsuiMessageDialog::kMaxButtons) {
        throw forms::EFormsError("a message dialog has buttons 1 to 3, not " + std::to_string(n));
    }
    return n - 1;
}

template <int N> void AddButtonProperties(forms::ClassBuilder<TsuiMessageDialog>& b) {
    // Each N has its own pair of names, such as Button2Caption and Button2ModalResult. They are
    // static and so outlive the builder.
    static const std::string caption = "Button" + std::to_string(N) + "Caption";
    static const std::string result = "Button" + std::to_string(N) + "ModalResult";
    b.Custom(caption, [](TsuiMessageDialog& d, const forms::formtext::Value& v) {
        // N is part of the type, so the function needs no capture to know its button; the setter
        // checks the number.
        d.SetButtonCaption(N, forms::convert::From<std::string>(v));
    });
    b.Custom(result, [](TsuiMessageDialog& d, const forms::formtext::Value& v) {
        d.SetButtonModalResult(N, forms::convert::From<int>(v));
    });
}

} // namespace

const forms::ClassInfo& TsuiMessageDialog::StaticClassInfo() {
    // A function called on the spot, because the builder has to be a variable that
    // AddButtonProperties can be given before Build ends the work.
    static const forms::ClassInfo info = [] {
        forms::ClassBuilder<TsuiMessageDialog> b("TsuiMessageDialog",
                                                 &forms::TComponent::StaticClassInfo());
        b.Property("Text", &TsuiMessageDialog::SetText)
            .Property("Caption", &TsuiMessageDialog::SetCaption)
            .Property("UIStyle", &TsuiMessageDialog::SetUIStyle)
            .Property("Position", &TsuiMessageDialog::SetPosition)
            .Object("Font", &TsuiMessageDialog::Font)
            .Object("CaptionFont", &TsuiMessageDialog::CaptionFont)
            .Property("ButtonCount", &TsuiMessageDialog::SetButtonCount)
            .Property("ButtonCursor", &TsuiMessageDialog::SetButtonCursor)
            .Property("IconType", &TsuiMessageDialog::SetIconType);
        // One call for each button number; a larger kMaxButtons needs another call here before the
        // new button can be set by name.
        AddButtonProperties<1>(b);
        AddButtonProperties<2>(b);
        AddButtonProperties<3>(b);
        return b.Build();
    }();
    return info;
}

TsuiMessageDialog::TsuiMessageDialog(forms::TComponent* owner) : TComponent(owner) {
    font_.SetName("Tahoma");
    font_.SetHeight(-11);
    caption_font_.SetName("Tahoma");
    caption_font_.SetHeight(-11);
    // Build gives this font to the panel, which draws the caption in its colour, over a shadow in
    // the style's colour.
    caption_font_.SetColor(forms::clWhite);
    caption_font_.SetStyle(forms::fsBold);
}

TsuiMessageDialog::~TsuiMessageDialog() = default;

void TsuiMessageDialog::SetButtonCount(int n) {
    // At least one button is required: the window's OnShow uses the first one without a test. The
    // old count stays when this throws.
    if (n < 1 || n > kMaxButtons) {
        throw forms::EFormsError("a message dialog has 1 to 3 buttons, not " + std::to_string(n));
    }
    button_count_ = n;
}

const std::string& TsuiMessageDialog::ButtonCaption(int n) const {
    return button_captions_[CheckedIndex(n)];
}
void TsuiMessageDialog::SetButtonCaption(int n, const std::string& caption) {
    // The number is checked against kMaxButtons, not against the present count, so captions may be
    // set before ButtonCount. Those past the count are kept but not shown.
    button_captions_[CheckedIndex(n)] = caption;
}
forms::TModalResult TsuiMessageDialog::ButtonModalResult(int n) const {
    return button_results_[CheckedIndex(n)];
}
void TsuiMessageDialog::SetButtonModalResult(int n, forms::TModalResult r) {
    button_results_[CheckedIndex(n)] = r;
}

// What ShowModal measures and where it lays out the window's parts.
struct TsuiMessageDialog::Layout {
    // Measure fills the members down to captionW and LayOut the rest. textH and rowW are sums and
    // textW is a running maximum, so each run needs a fresh Layout that starts from zero.
    bool rtl = false;
    forms::TFont buttonFont;
    int textW = 0, textH = 0;
    // Entries past the button count stay zero, and their rectangles below stay empty.
    int buttonW[kMaxButtons] = {};
    int rowW = 0;
    int captionW = 0;
    bool hasIcon = false;
    // The block is the icon, the gap after it and the text, centred in the panel as one.
    int iconW = 0, blockW = 0, blockH = 0;
    int panelW = 0, panelH = 0;
    TRect icon, text;
    TRect buttons[kMaxButtons];
};

// The window is as large as its text, caption and buttons need.
void TsuiMessageDialog::Measure(Layout& l) const {
    // The text decides which side the icon and the first button go; text without letters (a
    // number) follows the caption and the button.
    const forms::TTextDirection direction = forms::DirectionOf(text_);
    // A message of only "42" under a right-to-left caption is therefore laid out right to left,
    // while a text with a direction of its own overrules the caption.
    l.rtl = direction == forms::TTextDirection::tdRightToLeft ||
            (direction == forms::TTextDirection::tdNeutral &&
             (forms::IsRightToLeft(caption_) || forms::IsRightToLeft(button_captions_[0])));

    // There is no window yet to measure on, so the canvas of a tiny bitmap stands in for it.
    forms::TBitmap probe(1, 1);
    TCanvas& measure = probe.Canvas();
    measure.Font.Assign(font_);
    for (const std::string& line : Lines(text_)) {
        // A blank line is measured as a space, to give it the height of a line.
        const TSize s = measure.TextExtent(line.empty() ? std::string(" ") : line);
        l.textW = std::max(l.textW, s.cx);
        l.textH += s.cy;
    }
    // Takes the name and charset of the message font but a fixed height, as the buttons have a
    // fixed height and would not grow with a larger font.
    l.buttonFont.SetName(font_.Name());
    l.buttonFont.SetHeight(-11);
    l.buttonFont.SetCharset(font_.Charset());
    measure.Font.Assign(l.buttonFont);
    for (int i = 0; i < button_count_; ++i) {
        const TSize s = measure.TextExtent(button_captions_[i]);
        // 24 pixels of room around the caption, but never below the minimum: a caption 40 wide
        // gives 75, one 60 wide gives 84.
        l.buttonW[i] = std::max(kButtonMinWidth, s.cx + 24);
        // A gap comes before each button but the first: two of 75 make a row of 158.
        l.rowW += l.buttonW[i] + (i > 0 ? kButtonGap : 0);
    }
    measure.Font.Assign(caption_font_);
    l.captionW = measure.TextExtent(caption_).cx;
}

// The panel's size and each part's place in it, from what Measure found.
void TsuiMessageDialog::LayOut(Layout& l) const {
    const StyleData& style = StyleOf(style_);
    l.hasIcon = icon_type_ != TsuiIconType::suiNone;
    // Includes the gap, so that without an icon the text moves up to the start of the block.
    l.iconW = l.hasIcon ? kIconSize + kIconGap : 0;
    // The text box is 8 pixels wider than the longest line. With an icon and a line of 150 the
    // block is 44 + 158 = 202 wide, and its margins ask for a panel of 250.
    l.blockW = l.iconW + l.textW + 8;
    l.blockH = std::max(l.textH + 4, l.hasIcon ? kIconSize : 0);
    const TSize close = TitleButtonSize(style_, TsuiTitleBarButtonType::suiClose);
    const int titleBar = style.titleBarHeight;
    // The widest need wins: the minimum, the block, the button row, or the caption with its close
    // button and some room.
    l.panelW = std::max({kMinimumWidth, l.blockW + 2 * kMarginX, l.rowW + 2 * kMarginX,
                         l.captionW + close.cx + 32});
    // Adds up the parts from top to bottom; with a block of 32 the panel is 109 pixels higher than
    // its title bar.
    l.panelH = titleBar + kGapAbove + l.blockH + kGapBelow + kButtonHeight + kMarginBottom;

    const int blockX = (l.panelW - l.blockW) / 2, blockY = titleBar + kGapAbove;
    if (l.hasIcon) {
        // Right to left, the icon goes to the far end of the block and the text to its start. In a
        // block of 202 the text ends at 158 and the icon starts at 170, which leaves the same gap
        // of 12.
        const int x = l.rtl ? blockX + l.blockW - kIconSize : blockX;
        l.icon = TRect::FromSize(x, blockY + (l.blockH - kIconSize) / 2, kIconSize, kIconSize);
    }
    l.text = TRect::FromSize(l.rtl ? blockX : blockX + l.iconW, blockY, l.textW + 8, l.blockH);

    // x always runs from left to right; a right-to-left row is made by mirroring each place in the
    // panel.
    int x = (l.panelW - l.rowW) / 2;
    const int y = blockY + l.blockH + kGapBelow;
    for (int i = 0; i < button_count_; ++i) {
        // Right to left, the first button is the rightmost.
        const int bx = l.rtl ? l.panelW - x - l.buttonW[i] : x;
        l.buttons[i] = TRect::FromSize(bx, y, l.buttonW[i], kButtonHeight);
        x += l.buttonW[i] + kButtonGap;
    }
}

// The window and its parts, placed as laid out.
std::unique_ptr<forms::TForm> TsuiMessageDialog::Build(const Layout& l) const {
    // The form has no owner, so the returned pointer alone holds it. The parts below are created
    // with the form as their owner.
    std::unique_ptr<forms::TForm> window(forms::TComponent::Create<forms::TForm>(nullptr));
    forms::TForm& w = *window;
    w.SetPosition(position_);
    w.SetCaption(caption_);
    // A screen reader reads the message with the window's name, as it does for a message box.
    w.SetAccessibleDescription(text_);

    auto* panel = forms::TComponent::Create<TsuiForm>(&w);
    // The names given to the parts here are those PartsOf looks for; a change has to be made in
    // both places.
    panel->SetName("Panel");
    // Comes before BorderWidth is read below, because taking a style also sets the border.
    panel->SetUIStyle(style_);
    panel->SetSizeable(false);
    // Removes the buttons a panel may start with, leaving close as the only one in the title bar.
    panel->TitleBarButtons().Clear();
    panel->TitleBarButtons().Add(TsuiTitleBarButtonType::suiClose, style_);
    panel->Font().Assign(caption_font_);
    // The form has the caption too, but the visible one is drawn by the panel from its own text
    // and font.
    panel->SetCaption(caption_);
    panel->SetParent(&w);
    // Set once the panel is on its form, whose size follows from the panel's size plus the border.
    // The left edge leaves room for that border.
    panel->SetBounds(panel->BorderWidth(), 0, l.panelW, l.panelH);

    // Without an icon no control is made, and PartsOf reports null for it.
    if (l.hasIcon) {
        auto* icon = forms::TComponent::Create<MessageIcon>(&w);
        icon->SetName("Icon");
        icon->SetParent(panel);
        icon->SetKind(icon_type_);
        icon->SetBounds(l.icon.left, l.icon.top, l.icon.Width(), l.icon.Height());
    }
    auto* text = forms::TComponent::Create<MessageText>(&w);
    text->SetName("Text");
    text->SetParent(panel);
    text->Font().Assign(font_);
    text->SetText(text_);
    text->SetBounds(l.text.left, l.text.top, l.text.Width(), l.text.Height());

    TsuiButton* first = nullptr;
    for (int i = 0; i < button_count_; ++i) {
        auto* b = forms::TComponent::Create<MessageButton>(&w);
        b->SetName("Button" + std::to_string(i + 1));
        b->SetParent(panel);
        b->SetUIStyle(style_);
        b->Font().Assign(l.buttonFont);
        b->SetCaption(button_captions_[i]);
        b->SetModalResult(button_results_[i]);
        b->SetCursor(button_cursor_);
        // Each button has the message itself, since the copy keys work on whichever button has the
        // focus.
        b->message = text_;
        // Tab follows the button numbers, also when the row is mirrored.
        b->SetTabOrder(i);
        const TRect& r = l.buttons[i];
        b->SetBounds(r.left, r.top, r.Width(), r.Height());
        if (first == nullptr) {
            first = b;
            b->first = true;
        }
    }
    // The focus is set when the window shows rather than here, while it is still being built. The
    // pointer is captured by value, because the local variable is gone by then.
    w.OnShow = [first](forms::TObject*) {
        if (first->CanFocus()) {
            first->SetFocus();
        }
    };
    return window;
}

forms::TModalResult TsuiMessageDialog::ShowModal() {
    Layout layout;
    Measure(layout);
    LayOut(layout);
    const std::unique_ptr<forms::TForm> window = Build(layout);
    // The last chance to change or watch the window: the ShowModal below does not return until it
    // has closed.
    if (OnBuilt) {
        OnBuilt(*window);
    }
    // The result is taken first; then the pointer goes out of scope and destroys the window, so
    // nothing may keep a reference to its parts.
    return window->ShowModal();
}

MessageWindowParts PartsOf(forms::TForm& window) {
    MessageWindowParts parts;
    // A part that is absent or of another type comes out as null, so callers must test each one.
    parts.panel = dynamic_cast<TsuiForm*>(window.FindComponent("Panel"));
    parts.text = dynamic_cast<forms::TCustomControl*>(window.FindComponent("Text"));
    parts.icon = dynamic_cast<forms::TCustomControl*>(window.FindComponent("Icon"));
    // Asks for every possible button; those past the dialog's button count were not created and
    // stay null.
    for (int i = 0; i < TsuiMessageDialog::kMaxButtons; ++i) {
        parts.buttons[i] =
            dynamic_cast<TsuiButton*>(window.FindComponent("Button" + std::to_string(i + 1)));
    }
    return parts;
}

} // namespace skin
