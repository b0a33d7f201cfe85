// The skin frame panel: placed on a form, it takes the place of the system frame and title bar.
#pragma once

#include "forms/controls.h"
#include "forms/form.h"
#include "skin/styles.h"

#include <optional>

namespace skin {

class TsuiForm;

// A button of the title bar: its kind, style and the pictures of its three states.
class TsuiTitleBarButton : public forms::TCollectionItem {
    FORMS_CLASS(TsuiTitleBarButton)
public:
    TsuiTitleBarButton();

    TsuiTitleBarButtonType ButtonType() const { return type_; }
    void SetButtonType(TsuiTitleBarButtonType t);
    TsuiUIStyle UIStyle() const { return style_; }
    void SetUIStyle(TsuiUIStyle s);
    // Transparent: only the glyph shows until the mouse comes over the button.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    int Top() const { return top_; }
    void SetTop(int v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    // Drawn instead of the style's own pictures when the panel's TitleBarCustom is set.
    forms::TPicture& PicNormal() { return pic_normal_; }
    forms::TPicture& PicMouseOn() { return pic_mouse_on_; }
    forms::TPicture& PicMouseDown() { return pic_mouse_down_; }
    const forms::TPicture& Picture(TsuiButtonState state) const;

    TsuiForm* Panel() const;

private:
    void Changed();
    TsuiTitleBarButtonType type_ = TsuiTitleBarButtonType::suiClose;
    TsuiUIStyle style_ = TsuiUIStyle::DeepBlue;
    bool transparent_ = false;
    int top_ = 2;
    bool visible_ = true;
    forms::TPicture pic_normal_, pic_mouse_on_, pic_mouse_down_;
};

// A piece of the title bar's background.
class TsuiTitleBarSection : public forms::TCollectionItem {
    FORMS_CLASS(TsuiTitleBarSection)
public:
    TsuiTitleBarSection();

    TsuiTitleBarAlign Align() const { return align_; }
    void SetAlign(TsuiTitleBarAlign a);
    int Width() const { return width_; }
    void SetWidth(int w);
    // AutoSize: the section is as wide as its picture.
    bool AutoSize() const { return auto_size_; }
    void SetAutoSize(bool v);
    // Stretch: the picture is stretched over the section instead of repeated.
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v);
    forms::TPicture& Picture() { return picture_; }

    TsuiForm* Panel() const;

private:
    void Changed();
    TsuiTitleBarAlign align_ = TsuiTitleBarAlign::suiClient;
    int width_ = 10;
    bool auto_size_ = false;
    bool stretch_ = false;
    forms::TPicture picture_;
};

class TsuiTitleBarButtons : public forms::TOwnedCollection<TsuiTitleBarButton> {
public:
    explicit TsuiTitleBarButtons(TsuiForm& panel) : panel_(panel) {}
    TsuiForm& Panel() const { return panel_; }
    // A new button of the kind and style given.
    TsuiTitleBarButton& Add(TsuiTitleBarButtonType type, TsuiUIStyle style);
    using TOwnedCollection::Add;

protected:
    void Changed() override;

private:
    TsuiForm& panel_;
};

class TsuiTitleBarSections : public forms::TOwnedCollection<TsuiTitleBarSection> {
public:
    explicit TsuiTitleBarSections(TsuiForm& panel) : panel_(panel) {}
    TsuiForm& Panel() const { return panel_; }

protected:
    void Changed() override;

private:
    TsuiForm& panel_;
};

// The skin frame panel. On its form it makes the window frameless, sizes the window from its own
// size plus the border, and draws the border, the title bar and the background; it moves,
// resizes, maximises, minimises and closes the window from its title bar and edges.
class TsuiForm : public forms::TCustomControl {
    FORMS_CLASS(TsuiForm)
public:
    explicit TsuiForm(forms::TComponent* owner);
    ~TsuiForm() override;

    // The window's minimum outer size while a panel frames it.
    static constexpr forms::TSize kMinimumSize = {125, 50};

    const std::string& Caption() const { return text_; }
    void SetCaption(const std::string& caption) { SetText(caption); }
    TsuiUIStyle UIStyle() const { return style_; }
    // Outside loading, also takes the style's border and colour and restyles the title-bar
    // buttons; a description sets those itself.
    void SetUIStyle(TsuiUIStyle s);
    bool TitleBarCustom() const { return title_bar_custom_; }
    void SetTitleBarCustom(bool v);
    forms::TColor BorderColor() const { return border_color_; }
    void SetBorderColor(forms::TColor c);
    int BorderWidth() const { return border_width_; }
    void SetBorderWidth(int w);
    TsuiTitleBarButtons& TitleBarButtons() { return buttons_; }
    TsuiTitleBarSections& TitleBarSections() { return sections_; }

    // Whether the user may resize the window by its edges (a message box may not).
    bool Sizeable() const { return sizeable_; }
    void SetSizeable(bool v) { sizeable_ = v; }

    int TitleBarHeight() const;
    // Where each visible title-bar button is, in the panel's coordinates.
    forms::TRect ButtonRect(int index) const;
    // The visible button at a point, or -1.
    int ButtonAt(forms::TPoint p) const;
    // The state a button is drawn in now.
    TsuiButtonState ButtonState(int index) const;
    // Edges (forms::TWindowEdge) a press at p would resize; 0 inside.
    unsigned EdgesAt(forms::TPoint p) const;
    // Caption: the title bar outside its buttons; edges: the resize band, while the window may
    // be resized.
    forms::THitArea HitArea(int x, int y) const override;
    // The area between the buttons where the caption goes.
    forms::TRect CaptionRect() const;

    // What a title-bar button does: the window menu, close, maximise or restore, minimise.
    void ButtonAction(TsuiTitleBarButtonType type);
    bool OpenWindowMenu() override;
    // Text over the panel is designed in the style's text colour.
    forms::TColor TextColorOver() const override;

    // A screen reader sees the panel as a pane (the form carries the caption) and the visible
    // title-bar buttons as push buttons of their own, named by what they do now.
    std::string SpokenName() const override { return AccessibleName(); }
    int AccessiblePartCount() const override;
    forms::TAccessiblePart AccessiblePart(int index) const override;
    void AccessiblePartPress(int index) override;
    // The title-bar button a part stands for, or -1.
    int ButtonOfPart(int part) const;

    void SetParent(forms::TWinControl* parent) override;
    void SetBounds(int left, int top, int width, int height) override;
    void Loaded() override;

protected:
    void Paint() override;
    void TextChanged() override;
    void FontChanged() override;
    void Resized() override;
    void MouseDown(forms::TMouseButton b, forms::TShiftState s, int x, int y) override;
    void MouseMove(forms::TShiftState s, int x, int y) override;
    void MouseUp(forms::TMouseButton b, forms::TShiftState s, int x, int y) override;
    void MouseLeave() override;
    void DblClick() override;
    void FormStateChanged() override;

private:
    friend class TsuiTitleBarButton;
    friend class TsuiTitleBarSection;
    friend class TsuiTitleBarButtons;
    friend class TsuiTitleBarSections;
    void PartChanged();
    // Makes the form frameless and sizes it from the panel.
    void FrameForm();
    // Sizes the form from the panel (formToo) or only places the panel in the form.
    void SizeFormFromPanel(bool formToo = true);
    bool Maximized() const;
    void PaintTitleBar();
    void PaintSections(const forms::TRect& bar);
    void EndDrag();
    void UpdateHover(forms::TPoint p);

    TsuiUIStyle style_ = TsuiUIStyle::DeepBlue;
    bool title_bar_custom_ = false;
    forms::TColor border_color_;
    int border_width_;
    bool sizeable_ = true;
    TsuiTitleBarButtons buttons_;
    TsuiTitleBarSections sections_;

    bool framed_ = false;              // the panel has taken over its form
    bool syncing_ = false;             // the panel is sizing its form
    bool inset_for_maximised_ = false; // placed in its form as for a maximised window
    int hot_ = -1;                     // button under the mouse
    int pressed_ = -1;                 // button the left mouse button went down on

    enum class Drag { None, PendingMove, Move, Resize };
    Drag drag_ = Drag::None;
    unsigned drag_edges_ = 0;
    forms::TPoint drag_start_; // screen position of the press
    forms::TRect drag_bounds_; // the form's bounds at the press
    forms::TPoint last_press_{-1, -1};
};

} // namespace skin
