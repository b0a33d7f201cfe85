// Top-level windows: forms, their size constraints and the screen they are on.
#pragma once

#include "forms/controls.h"

#include <string>
#include <vector>

namespace forms {

FORMS_ENUM_NAMES(TPosition, {"poDesigned", TPosition::poDesigned},
                 {"poDefault", TPosition::poDefault},
                 {"poDefaultPosOnly", TPosition::poDefaultPosOnly},
                 {"poDefaultSizeOnly", TPosition::poDefaultSizeOnly},
                 {"poScreenCenter", TPosition::poScreenCenter},
                 {"poDesktopCenter", TPosition::poDesktopCenter},
                 {"poMainFormCenter", TPosition::poMainFormCenter},
                 {"poOwnerFormCenter", TPosition::poOwnerFormCenter});
FORMS_ENUM_NAMES(TWindowState, {"wsNormal", TWindowState::wsNormal},
                 {"wsMinimized", TWindowState::wsMinimized},
                 {"wsMaximized", TWindowState::wsMaximized});
FORMS_ENUM_NAMES(TFormBorderStyle, {"bsNone", TFormBorderStyle::bsNone},
                 {"bsSingle", TFormBorderStyle::bsSingle},
                 {"bsSizeable", TFormBorderStyle::bsSizeable},
                 {"bsDialog", TFormBorderStyle::bsDialog},
                 {"bsToolWindow", TFormBorderStyle::bsToolWindow},
                 {"bsSizeToolWin", TFormBorderStyle::bsSizeToolWin});

class TForm;

// The entries of the window menu where a backend draws that menu itself, in the program's
// language (TApplication::WindowMenuCaptions); a platform's own menu has its own. A screen reader
// names title-bar buttons that do the same by them, and the button that opens the menu by Menu.
struct TWindowMenuCaptions {
    std::string Restore = "Restore";
    std::string Move = "Move";
    std::string Size = "Size";
    std::string Minimize = "Minimize";
    std::string Maximize = "Maximize";
    std::string Close = "Close";
    std::string Menu = "Window menu";
};

namespace backend {
class FormImpl;
}

// Size limits of a form; 0 means no limit.
class TSizeConstraints : public TPersistent {
    FORMS_CLASS(TSizeConstraints)
public:
    int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
    void SetMinWidth(int v);
    void SetMinHeight(int v);
    void SetMaxWidth(int v);
    void SetMaxHeight(int v);
    std::function<void()> OnChange;
};

// The screen: its size and its work area (without panels and task bars).
struct TScreen {
    static TRect Bounds();
    static TRect WorkArea();
    static int Width() { return Bounds().Width(); }
    static int Height() { return Bounds().Height(); }
};

class TForm : public TWinControl {
    FORMS_CLASS(TForm)
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    const std::string& Caption() const { return text_; }
    void SetCaption(const std::string& caption) { SetText(caption); }
    TPosition Position() const { return position_; }
    void SetPosition(TPosition p) { position_ = p; }
    TSizeConstraints& Constraints() { return constraints_; }
    TFormBorderStyle BorderStyle() const { return border_style_; }
    void SetBorderStyle(TFormBorderStyle s);
    bool Scaled() const { return scaled_; }
    void SetScaled(bool v) { scaled_ = v; }
    int ClientWidth() const { return Width(); }
    int ClientHeight() const { return Height(); }
    void SetClientWidth(int w) { SetWidth(w); }
    void SetClientHeight(int h) { SetHeight(h); }
    void SetBounds(int left, int top, int width, int height) override;

    // Shows the form (placed by Position on its first showing).
    void Show();
    void Close();
    // Shows the form modally for the whole application and runs a nested loop until
    // ModalResult is set (by a button or Close, which gives mrCancel); returns it.
    TModalResult ShowModal();
    TModalResult ModalResult() const { return modal_result_; }
    void SetModalResult(TModalResult r);
    bool Modal() const { return modal_; }
    bool Showing() const;
    // A main window is a frame; a form shown modally, a dialog.
    TAccessibleRole AccessibleRole() const override;
    unsigned AccessibleState() const override;

    TWindowState WindowState() const;
    void SetWindowState(TWindowState s);
    // Minimises the form; the main form takes the application's other forms with it.
    void Minimize();
    // The normal bounds, also while maximised or minimised.
    TRect RestoredBounds() const { return restored_; }

    // Interactive move and edge resize, handed to the window manager; false where the platform
    // refuses, and the caller moves or resizes by itself.
    bool StartSystemMove();
    bool StartSystemResize(unsigned edges);
    // The form's own pixels, outside its controls, belong to the edges of a control that claims
    // them (a skin's frame panel, inside the form's border): the window resizes there too.
    THitArea HitArea(int x, int y) const override;

    // The window menu at a point of the screen: restore, move, size, minimise, maximise, close.
    void ShowWindowMenu(TPoint screenPos);
    // The same menu where the form's frame shows it (under its control box), or at its corner.
    void ShowWindowMenu();
    bool Active() const;
    void BringToFront();
    // The window menu's Move and Size: the arrow keys move the window, or move the edge the first
    // arrow picks; Enter keeps the new place, Escape puts the window back. False where the window
    // cannot be moved or sized now (maximised, minimised, hidden, or of a fixed size).
    bool StartKeyboardMove();
    bool StartKeyboardSize();
    bool Sizeable() const;

    TNotifyEvent OnShow;
    TNotifyEvent OnClose;
    TNotifyEvent OnResize;

    // Creates the components described by the resource named after `info` (TForm1 -> TFORM1).
    void LoadFromResource(const ClassInfo& info);
    // Creates the components described by `text` for a form of class `info`.
    void LoadFromText(const ClassInfo& info, std::string_view text, std::string_view source);

protected:
    friend struct backend::Dispatch;
    void Resized() override;
    // Where the window system leaves edges to the program: a press there resizes the window.
    void MouseDown(TMouseButton b, TShiftState s, int x, int y) override;
    void MouseMove(TShiftState s, int x, int y) override;
    void MouseUp(TMouseButton b, TShiftState s, int x, int y) override;
    // From the window system: the user asked to close the window.
    void CloseRequested();
    void WindowStateChanged();

private:
    backend::FormImpl& FormImpl() const;
    void ApplyConstraints();
    TSize Constrained(int width, int height) const;
    void PlaceOnFirstShow();
    TPosition position_ = TPosition::poDesigned;
    TSizeConstraints constraints_;
    TFormBorderStyle border_style_ = TFormBorderStyle::bsSizeable;
    bool scaled_ = true;
    bool shown_before_ = false;
    bool modal_ = false;
    TModalResult modal_result_ = mrNone;
    TRect restored_;
    // An edge drag that the window manager left to the form: its edges, where it started on the
    // screen and the bounds then.
    unsigned drag_edges_ = 0;
    TPoint drag_start_;
    TRect drag_bounds_;
};

} // namespace forms
