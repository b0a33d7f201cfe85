// The skinned message dialog: a component without a window that builds, shows and destroys a
// skinned message window each time it is shown.
#pragma once

#include "forms/form.h"
#include "skin/styles.h"

#include <functional>
#include <memory>
#include <string>

namespace skin {

class TsuiForm;
class TsuiButton;

enum class TsuiIconType { suiNone, suiWarning, suiStop, suiInformation, suiHelp };

class TsuiMessageDialog : public forms::TComponent {
    FORMS_CLASS(TsuiMessageDialog)
public:
    explicit TsuiMessageDialog(forms::TComponent* owner);
    ~TsuiMessageDialog() override;

    static constexpr int kMaxButtons = 3;

    const std::string& Text() const { return text_; }
    void SetText(const std::string& text) { text_ = text; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption) { caption_ = caption; }
    TsuiUIStyle UIStyle() const { return style_; }
    void SetUIStyle(TsuiUIStyle s) { style_ = s; }
    forms::TPosition Position() const { return position_; }
    void SetPosition(forms::TPosition p) { position_ = p; }
    forms::TFont& Font() { return font_; }
    forms::TFont& CaptionFont() { return caption_font_; }
    // 1 to 3; anything else throws forms::EFormsError.
    int ButtonCount() const { return button_count_; }
    void SetButtonCount(int n);
    // Buttons are numbered from 1.
    const std::string& ButtonCaption(int n) const;
    void SetButtonCaption(int n, const std::string& caption);
    forms::TModalResult ButtonModalResult(int n) const;
    void SetButtonModalResult(int n, forms::TModalResult r);
    forms::TCursor ButtonCursor() const { return button_cursor_; }
    void SetButtonCursor(forms::TCursor c) { button_cursor_ = c; }
    TsuiIconType IconType() const { return icon_type_; }
    void SetIconType(TsuiIconType t) { icon_type_ = t; }

    // Builds the message window, shows it modally for the whole application, destroys it and
    // returns its modal result: the pressed button's, or mrCancel when it was closed otherwise.
    forms::TModalResult ShowModal();

    // Called with the message window once it is built, before it shows (tools, tests).
    std::function<void(forms::TForm& window)> OnBuilt;

private:
    struct Layout;
    void Measure(Layout& layout) const;
    void LayOut(Layout& layout) const;
    std::unique_ptr<forms::TForm> Build(const Layout& layout) const;

    std::string text_;
    std::string caption_;
    TsuiUIStyle style_ = TsuiUIStyle::DeepBlue;
    forms::TPosition position_ = forms::TPosition::poScreenCenter;
    forms::TFont font_, caption_font_;
    int button_count_ = 1;
    std::string button_captions_[kMaxButtons] = {"OK", "Cancel", "Cancel"};
    forms::TModalResult button_results_[kMaxButtons] = {forms::mrOk, forms::mrCancel,
                                                        forms::mrCancel};
    forms::TCursor button_cursor_ = forms::TCursor::crHandPoint;
    TsuiIconType icon_type_ = TsuiIconType::suiNone;
};

// The message window that ShowModal builds: its parts, for tools and tests.
struct MessageWindowParts {
    TsuiForm* panel = nullptr;
    forms::TCustomControl* text = nullptr;
    forms::TCustomControl* icon = nullptr;
    TsuiButton* buttons[TsuiMessageDialog::kMaxButtons] = {};
};
MessageWindowParts PartsOf(forms::TForm& window);

} // namespace skin

namespace forms {
FORMS_ENUM_NAMES(skin::TsuiIconType, {"suiNone", skin::TsuiIconType::suiNone},
                 {"suiWarning", skin::TsuiIconType::suiWarning},
                 {"suiStop", skin::TsuiIconType::suiStop},
                 {"suiInformation", skin::TsuiIconType::suiInformation},
                 {"suiHelp", skin::TsuiIconType::suiHelp});
} // namespace forms
