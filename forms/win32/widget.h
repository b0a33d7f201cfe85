// What every native window of this backend shares: the window classes, the window behind a
// control, and the implementation base of the controls. Internal to the backend.
#pragma once

#include "forms/win32/accessible.h"
#include "forms/win32/canvas.h"
#include "forms/win32/win32.h"

namespace forms::win32 {

inline constexpr const wchar_t* kFormClass = L"FormsForm";
inline constexpr const wchar_t* kControlClass = L"FormsControl";

// What every native window of this backend is, whatever its kind.
class WindowAccess {
public:
    virtual ~WindowAccess() = default;
    virtual HWND Hwnd() const = 0;
    virtual TControl& Control() const = 0;
    // Colours for WM_CTLCOLOR*: the control's own background and text.
    virtual HBRUSH Background() { return nullptr; }
    virtual COLORREF TextColor() const { return 0; }
    // Places the window and sets its font again after its monitor's DPI changed.
    virtual void Rescale() {}
    // Whether the window's place is given to the window system as it changes: a form from its
    // first showing on; until then the places of it and its controls are only kept.
    virtual bool Placed() const { return true; }
    // Gives the window system the place kept for the window, if one is.
    virtual void PlaceNow() {}
};

// PlaceNow for the window and every window inside it.
void PlaceTree(HWND hwnd);

WindowAccess* AccessOf(HWND hwnd);
// The table AccessOf reads: a window is entered when its control takes it and leaves when the
// control lets it go or the window is destroyed, whichever comes first.
void EnterWindow(HWND hwnd, WindowAccess* access);
void LeaveWindow(HWND hwnd);

TShiftState KeyShift();

// Each window class has its own procedure, so no message asks which kind its window is.
LRESULT FormMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l);    // form.cpp
LRESULT ControlMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l); // messages.cpp
// Mouse, keys, focus and colours: what forms and owner-drawn controls share.
bool CommonMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result);

// A window procedure around a handler: no exception crosses into the system's code.
template <LRESULT (*Handler)(HWND, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK Guarded(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    LRESULT result = 0;
    try {
        result = Handler(hwnd, msg, w, l);
    } catch (...) {
        KeepException(std::current_exception());
    }
    if (msg == WM_NCDESTROY) {
        LeaveWindow(hwnd); // the last message a window gets
    }
    return result;
}

// A control of a form took the focus: the form gives it back when it is activated again, as a
// dialog manager does (form.cpp).
void RememberFocus(HWND control);

// Whether the window has a frame, caption or scroll bar around its client area: without, there is
// nothing for the system to paint outside it (and asking it costs a good part of a control's
// first paint under Wine).
bool HasNonClientArea(HWND hwnd);

// Draws a label's caption into `dc`, over what its parent painted there (label.cpp).
void PaintLabel(const TLabel& label, HDC dc, double scale);

// Registers the form and control classes, once.
void RegisterClasses();
HWND CreateChild(const wchar_t* cls, DWORD style, DWORD exStyle = 0);

// The behaviour all windows share; Iface is the seam's interface for this kind of control.
template <class Iface> class Win32Widget : public Iface, public WindowAccess {
public:
    explicit Win32Widget(TControl& owner) : owner_(owner) {}
    ~Win32Widget() override {
        if (hwnd_ != nullptr) {
            LeaveWindow(hwnd_);
            DestroyWindow(hwnd_);
        }
        if (background_ != nullptr) {
            DeleteObject(background_);
        }
    }
    Win32Widget(const Win32Widget&) = delete;
    Win32Widget& operator=(const Win32Widget&) = delete;

    HWND Hwnd() const override { return hwnd_; }
    TControl& Control() const override { return owner_; }

    void SetParent(backend::WidgetImpl* parent) override {
        HWND p = WindowOf(parent);
        has_parent_ = p != nullptr;
        ::SetParent(hwnd_, has_parent_ ? p : ParkingWindow());
        if (move_pending_ && RootPlaced()) {
            PlaceNow();
        }
        ApplyVisible();
    }
    void SetBounds(const TRect& r) override {
        bounds_ = r;
        placed_ = true;
        // A form's layout moves its controls several times while it is read: they are placed
        // once, with the form.
        if (!RootPlaced()) {
            move_pending_ = true;
            return;
        }
        Move();
    }
    void SetVisible(bool v) override {
        visible_ = v;
        ApplyVisible();
    }
    void SetEnabled(bool v) override { EnableWindow(hwnd_, v); }
    void SetColor(TColor c) override {
        color_ = c;
        if (background_ != nullptr) {
            DeleteObject(background_);
            background_ = nullptr;
        }
        Repaint(TRUE);
    }
    void SetFont(const TFont& f) override {
        font_.Assign(f);
        font_set_ = true;
        TFont scaled;
        scaled.Assign(f);
        scaled.SetHeight(ToDevice(f.Height(), ScaleOf(hwnd_)));
        SendMessageW(hwnd_, WM_SETFONT, WPARAM(FontFor(scaled)), TRUE);
        Repaint(TRUE);
    }
    void PlaceNow() override {
        if (move_pending_) {
            Move();
        }
    }
    void Rescale() override {
        if (placed_) {
            SetBounds(bounds_);
        }
        if (font_set_) {
            SetFont(font_);
        }
    }
    void SetCursor(TCursor c) override { cursor_ = c; }
    void SetText(const std::string& text) override {
        SetWindowTextW(hwnd_, Widen(text).c_str());
        Repaint(TRUE);
    }
    std::string Text() const override {
        const int n = GetWindowTextLengthW(hwnd_);
        std::wstring w(std::size_t(n) + 1, L'\0');
        GetWindowTextW(hwnd_, w.data(), n + 1);
        w.resize(std::size_t(n));
        return Narrow(w);
    }
    void SetHint(const std::string&) override {}
    void SetAccessibleName(const std::string&) override {}
    void AccessibleChanged(TAccessibleEvent event, int part) override {
        NotifyAccessible(hwnd_, event, part);
    }
    void SetFocus() override { ::SetFocus(hwnd_); }
    bool Focused() const override { return GetFocus() == hwnd_; }
    void SetTabStop(bool v) override {
        LONG_PTR s = GetWindowLongPtrW(hwnd_, GWL_STYLE);
        SetWindowLongPtrW(hwnd_, GWL_STYLE, v ? (s | WS_TABSTOP) : (s & ~LONG_PTR(WS_TABSTOP)));
    }
    void SetTabOrderAfter(backend::WidgetImpl& next) override {
        if (HWND n = WindowOf(&next)) {
            SetWindowPos(n, hwnd_, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    void Invalidate() override { Repaint(FALSE); }
    TPoint ClientToScreen(TPoint p) const override {
        const double s = ScaleOf(hwnd_);
        POINT q{ToDevice(p.x, s), ToDevice(p.y, s)};
        ::ClientToScreen(hwnd_, &q);
        return {ToLogical(q.x, s), ToLogical(q.y, s)};
    }
    TPoint ScreenToClient(TPoint p) const override {
        const double s = ScaleOf(hwnd_);
        POINT q{ToDevice(p.x, s), ToDevice(p.y, s)};
        ::ScreenToClient(hwnd_, &q);
        return {ToLogical(q.x, s), ToLogical(q.y, s)};
    }
    void RenderTo(TCanvas& canvas) const override {
        auto& c = static_cast<GdiCanvas&>(canvas.Impl());
        SendMessageW(hwnd_, WM_PRINT, WPARAM(c.Dc()), PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND);
    }
    bool Showing() const override { return IsWindowVisible(hwnd_) != FALSE; }

    // Resolved when drawn: a system colour is the scheme's of the moment.
    HBRUSH Background() override {
        const COLORREF now = ToColorRef(color_);
        if (background_ != nullptr && background_rgb_ != now) {
            DeleteObject(background_);
            background_ = nullptr;
        }
        if (background_ == nullptr) {
            background_ = CreateSolidBrush(now);
            background_rgb_ = now;
        }
        return background_;
    }
    COLORREF TextColor() const override { return ToColorRef(owner_.DrawnTextColor()); }
    TCursor Cursor() const { return cursor_; }

protected:
    void Attach(HWND hwnd) {
        hwnd_ = hwnd;
        if (hwnd_ == nullptr) {
            throw EFormsError("cannot create a window");
        }
        EnterWindow(hwnd_, this);
    }
    void Move() {
        move_pending_ = false;
        const double s = ScaleOf(hwnd_);
        const int left = ToDevice(bounds_.left, s), top = ToDevice(bounds_.top, s);
        SetWindowPos(hwnd_, nullptr, left, top, ToDevice(bounds_.right, s) - left,
                     ToDevice(bounds_.bottom, s) - top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Whether the top-level window this one is in takes places as they change; a parked
    // control's is kept until it has a parent.
    bool RootPlaced() const {
        if (!has_parent_) {
            return false;
        }
        const WindowAccess* root = AccessOf(GetAncestor(hwnd_, GA_ROOT));
        return root != nullptr && root->Placed();
    }
    // A window not on the screen is painted whole when it is shown: while a form is read, its
    // controls change many times over, and each invalidation would be a round trip for nothing.
    void Repaint(BOOL erase) {
        if (IsWindowVisible(hwnd_)) {
            InvalidateRect(hwnd_, nullptr, erase);
        }
    }
    void ApplyVisible() {
        // A control without a parent stays hidden until it has one; a window already as it
        // should be is left alone (reading a form sets each control's visibility more than once).
        const bool show = visible_ && has_parent_;
        if (((GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0) != show) {
            ShowWindow(hwnd_, show ? SW_SHOWNA : SW_HIDE);
        }
    }

    TControl& owner_;
    HWND hwnd_ = nullptr;
    TRect bounds_; // logical, in the parent's coordinates
    TFont font_;
    bool placed_ = false, font_set_ = false;
    bool move_pending_ = false;
    bool visible_ = true;
    bool has_parent_ = false;
    TColor color_ = clBtnFace;
    HBRUSH background_ = nullptr;
    COLORREF background_rgb_ = 0;
    TCursor cursor_ = TCursor::crDefault;
};

} // namespace forms::win32
