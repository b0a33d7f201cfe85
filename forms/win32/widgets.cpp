// The native counterparts of the controls: our own window classes for forms, labels and
// owner-drawn controls, and the system's EDIT control, subclassed for the classic key model.
#include "forms/win32/canvas.h"
#include "forms/win32/win32.h"

#include <commctrl.h>
#include <windowsx.h>

namespace forms::win32 {

namespace {

// Window property that ties a native window to its widget. Attach stores a WindowAccess pointer
// under it, AccessOf reads it back, and ControlOf and the message handlers find their control
// through it. A window without the property belongs to no widget, which is also how a window looks
// while it is being created or destroyed.
const wchar_t* const kImplProperty = L"FormsWidget";
const wchar_t* const kFormClass = L"FormsForm";
const wchar_t* const kControlClass = L"FormsControl";

// What every native window of this backend is, whatever its kind.
class WindowAccess {
public:
    virtual ~WindowAccess() = default;
    virtual HWND Hwnd() const = 0;
    // The form or control that this widget serves; handlers pass it to backend::Dispatch.
    virtual TControl& Control() const = 0;
    // Colours for WM_CTLCOLOR*: the control's own background and text.
    virtual HBRUSH Background() { return nullptr; }
    // Black unless a widget says otherwise; Win32Widget returns the colour of its font.
    virtual COLORREF TextColor() const { return 0; }
};

// Returns null for a null handle and for windows without the property, so callers can pass handles
// that came with a message. The stored pointer must have been a WindowAccess*, because the cast
// from void* cannot adjust it.
WindowAccess* AccessOf(HWND hwnd) {
    return hwnd != nullptr ? static_cast<WindowAccess*>(GetPropW(hwnd, kImplProperty)) : nullptr;
}

// GetKeyState returns a negative value while the key is down, and it reports the state that
// belongs to the message being handled, not the keyboard's state at this instant.
TShiftState KeyShift() {
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0) {
        s |= ssShift;
    }
    if (GetKeyState(VK_MENU) < 0) {
        s |= ssAlt;
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        s |= ssCtrl;
    }
    return s;
}

// Takes Shift, Ctrl and the buttons from the MK_ bits of a mouse message's wParam. Example: w =
// MK_LBUTTON | MK_SHIFT gives ssLeft | ssShift.
TShiftState MouseShift(WPARAM w) {
    TShiftState s = 0;
    if (w & MK_SHIFT) {
        s |= ssShift;
    }
    if (w & MK_CONTROL) {
        s |= ssCtrl;
    }
    // Mouse messages carry no bit for Alt, so it is asked from the key state.
    if (GetKeyState(VK_MENU) < 0) {
        s |= ssAlt;
    }
    if (w & MK_LBUTTON) {
        s |= ssLeft;
    }
    if (w & MK_RBUTTON) {
        s |= ssRight;
    }
    if (w & MK_MBUTTON) {
        s |= ssMiddle;
    }
    return s;
}

// crDefault and cursors without a case here become the arrow.
LPCWSTR CursorName(TCursor c) {
    switch (c) {
    case TCursor::crHandPoint:
        return IDC_HAND;
    case TCursor::crIBeam:
        return IDC_IBEAM;
    case TCursor::crSizeAll:
        return IDC_SIZEALL;
    case TCursor::crSizeNS:
        return IDC_SIZENS;
    case TCursor::crSizeWE:
        return IDC_SIZEWE;
    case TCursor::crSizeNWSE:
        return IDC_SIZENWSE;
    case TCursor::crSizeNESW:
        return IDC_SIZENESW;
    case TCursor::crHourGlass:
        return IDC_WAIT;
    default:
        return IDC_ARROW;
    }
}

// Loads the program's MAINICON resource at the requested size. A program without that resource
// gets the system's standard application icon.
HICON MainIcon(int size) {
    HICON icon = static_cast<HICON>(
        LoadImageW(Instance(), L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    return icon != nullptr ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);

// Registers both window classes on the first call and returns at once afterwards. CreateChild and
// FormImpl call it before they create a window, since CreateWindowExW fails for an unknown class.
void RegisterClasses() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // Without CS_DBLCLKS the system sends a second plain button press instead of the WM_*DBLCLK
    // messages that CommonMessage and FormMessage handle.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = Instance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kControlClass;
    RegisterClassExW(&wc);
    // The same structure is reused for the form class. The icons are filled in after the control
    // class was registered, so they apply to forms alone. Neither class has a background brush:
    // erasing is done in our own handlers.
    wc.lpszClassName = kFormClass;
    wc.hIcon = MainIcon(GetSystemMetrics(SM_CXICON));
    wc.hIconSm = MainIcon(GetSystemMetrics(SM_CXSMICON));
    RegisterClassExW(&wc);
}

// The behaviour all windows share; Iface is the seam's interface for this kind of control.
template <class Iface> class Win32Widget : public Iface, public WindowAccess {
public:
    explicit Win32Widget(TControl& owner) : owner_(owner) {}
    // The property goes first: DestroyWindow sends messages while it runs, and with the property
    // gone they find no control and fall through to DefWindowProcW instead of reaching a
    // half-destroyed object. When Attach threw, hwnd_ is null and there is no window to destroy.
    ~Win32Widget() override {
        if (hwnd_ != nullptr) {
            RemovePropW(hwnd_, kImplProperty);
            DestroyWindow(hwnd_);
        }
        if (background_ != nullptr) {
            DeleteObject(background_);
        }
    }
    // The widget owns its window and brush, and the window's property points back at this object,
    // so a copy would free both twice.
    Win32Widget(const Win32Widget&) = delete;
    Win32Widget& operator=(const Win32Widget&) = delete;

    HWND Hwnd() const override { return hwnd_; }
    TControl& Control() const override { return owner_; }

    // A child window needs a parent, so a control without one is moved to the parking window
    // instead. has_parent_ has to be set before ApplyVisible, which keeps parked controls hidden
    // whatever visible_ says.
    void SetParent(backend::WidgetImpl* parent) override {
        HWND p = WindowOf(parent);
        has_parent_ = p != nullptr;
        ::SetParent(hwnd_, has_parent_ ? p : ParkingWindow());
        ApplyVisible();
    }
    void SetBounds(const TRect& r) override {
        SetWindowPos(hwnd_, nullptr, r.left, r.top, r.Width(), r.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Remembers the wish even when the control has no parent yet; SetParent applies it later.
    void SetVisible(bool v) override {
        visible_ = v;
        ApplyVisible();
    }
    void SetEnabled(bool v) override { EnableWindow(hwnd_, v); }
    // Drops the cached brush so that Background() builds one in the new colour at the next paint.
    // Without this the old colour would stay.
    void SetColor(TColor c) override {
        color_ = c;
        if (background_ != nullptr) {
            DeleteObject(background_);
            background_ = nullptr;
        }
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
    // WM_SETFONT carries no colour, so the text colour is kept aside and handed out through
    // TextColor() when the parent receives WM_CTLCOLOR*.
    void SetFont(const TFont& f) override {
        text_color_ = ToColorRef(f.Color());
        SendMessageW(hwnd_, WM_SETFONT, WPARAM(FontFor(f)), TRUE);
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
    void SetCursor(TCursor c) override { cursor_ = c; }
    void SetText(const std::string& text) override {
        SetWindowTextW(hwnd_, Widen(text).c_str());
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
    // The length excludes the terminating null, but GetWindowTextW writes one, hence the extra
    // element that is cut off again. Example: for "abc" n is 3, the buffer holds 4 and the result
    // is resized to 3.
    std::string Text() const override {
        const int n = GetWindowTextLengthW(hwnd_);
        std::wstring w(std::size_t(n) + 1, L'\0');
        GetWindowTextW(hwnd_, w.data(), n + 1);
        w.resize(std::size_t(n));
        return Narrow(w);
    }
    void SetHint(const std::string&) override {}
    void SetAccessibleName(const std::string&) override {}
    void SetFocus() override { ::SetFocus(hwnd_); }
    bool Focused() const override { return GetFocus() == hwnd_; }
    // Changes the WS_TABSTOP bit alone and leaves the rest of the window style as it was.
    void SetTabStop(bool v) override {
        LONG_PTR s = GetWindowLongPtrW(hwnd_, GWL_STYLE);
        SetWindowLongPtrW(hwnd_, GWL_STYLE, v ? (s | WS_TABSTOP) : (s & ~LONG_PTR(WS_TABSTOP)));
    }
    // The window that moves is next: it is placed directly behind this one in the z-order, while
    // this one keeps its place.
    void SetTabOrderAfter(backend::WidgetImpl& next) override {
        if (HWND n = WindowOf(&next)) {
            SetWindowPos(n, hwnd_, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    void Invalidate() override { InvalidateRect(hwnd_, nullptr, FALSE); }
    TPoint ClientToScreen(TPoint p) const override {
        POINT q{p.x, p.y};
        ::ClientToScreen(hwnd_, &q);
        return {int(q.x), int(q.y)};
    }
    TPoint ScreenToClient(TPoint p) const override {
        POINT q{p.x, p.y};
        ::ScreenToClient(hwnd_, &q);
        return {int(q.x), int(q.y)};
    }
    // The canvas must be a GDI one, since the cast is unchecked. WM_PRINT makes the window and its
    // children draw into that DC; our own windows answer the resulting WM_PRINTCLIENT with their
    // normal painting code.
    void RenderTo(TCanvas& canvas) const override {
        auto& c = static_cast<GdiCanvas&>(canvas.Impl());
        SendMessageW(hwnd_, WM_PRINT, WPARAM(c.Dc()), PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND);
    }
    // IsWindowVisible also looks at the parents, so a visible control on a hidden form is not
    // showing.
    bool Showing() const override { return IsWindowVisible(hwnd_) != FALSE; }

    // Created on first use and kept until the colour changes or the widget goes. The widget stays
    // the owner: callers paint with the brush but must not delete it.
    HBRUSH Background() override {
        if (background_ == nullptr) {
            background_ = CreateSolidBrush(ToColorRef(color_));
        }
        return background_;
    }
    COLORREF TextColor() const override { return text_color_; }
    TCursor Cursor() const { return cursor_; }

protected:
    // Called from the constructors of the derived classes once the window exists. Messages sent
    // during CreateWindowExW come before the property is set and therefore get default handling.
    void Attach(HWND hwnd) {
        hwnd_ = hwnd;
        if (hwnd_ == nullptr) {
            throw EFormsError("cannot create a window");
        }
        // The cast matters: with several base classes the WindowAccess part can lie at a different
        // address from the object itself, and AccessOf turns the void* back into exactly this
        // type.
        SetPropW(hwnd_, kImplProperty, static_cast<WindowAccess*>(this));
    }
    void ApplyVisible() {
        // A control without a parent stays hidden in the parking window.
        ShowWindow(hwnd_, visible_ && has_parent_ ? SW_SHOWNA : SW_HIDE);
    }

    // A reference, not ownership: the control has to outlive its widget.
    TControl& owner_;
    HWND hwnd_ = nullptr;
    bool visible_ = true;
    // False while the window sits in the parking window.
    bool has_parent_ = false;
    TColor color_ = clBtnFace;
    COLORREF text_color_ = 0;
    HBRUSH background_ = nullptr;
    TCursor cursor_ = TCursor::crDefault;
};

// Creates a child window of zero size, without WS_VISIBLE, in the parking window. SetParent,
// SetBounds and ApplyVisible later give it its place and show it.
HWND CreateChild(const wchar_t* cls, DWORD style, DWORD exStyle = 0) {
    RegisterClasses();
    return CreateWindowExW(exStyle, cls, L"", WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0,
                           ParkingWindow(), nullptr, Instance(), nullptr);
}

// Paints a control of ours: its parent's picture underneath, then the control itself, through a
// bitmap so that nothing flickers.
void PaintControl(HWND hwnd, HDC target, const RECT& area) {
    TControl* control = ControlOf(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    // At least one pixel each way, so that a control of zero size still gets a valid bitmap.
    const int w = std::max<int>(client.right, 1), h = std::max<int>(client.bottom, 1);
    HDC mem = CreateCompatibleDC(target);
    // Made compatible with the target and not with mem: a fresh memory DC holds a monochrome
    // bitmap, and a bitmap made from it would lose the colours.
    HBITMAP bmp = CreateCompatibleBitmap(target, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    // Goes first because it covers the whole bitmap; what the control leaves unpainted then shows
    // the parent.
    PaintParentBackground(hwnd, mem);
    if (auto* custom = dynamic_cast<TCustomControl*>(control)) {
        // The canvas lives in this block so that it is gone before the bitmap is taken out of the
        // DC below.
        TCanvas canvas(std::make_unique<GdiCanvas>(mem));
        canvas.Font.Assign(custom->Font());
        canvas.Brush.Color = custom->Color();
        backend::Dispatch::Paint(*custom, canvas);
    } else if (auto* label = dynamic_cast<TLabel*>(control)) {
        TCanvas canvas(std::make_unique<GdiCanvas>(mem));
        canvas.Font.Assign(label->Font());
        // As in the Qt backend, a label always shows its parent's background.
        const TTextFlags align = label->Alignment() == TAlignment::taCenter         ? tfCenter
                                 : label->Alignment() == TAlignment::taRightJustify ? tfRight
                                                                                    : tfLeft;
        canvas.TextRect(label->ClientRect(), label->Caption(), align | tfWordBreak);
    }
    // The whole control was drawn, but just the requested area is copied. Bitmap and client area
    // share their coordinates, so source and destination offsets are the same.
    BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, mem,
           area.left, area.top, SRCCOPY);
    // A bitmap still selected into a DC cannot be deleted, so the original one is put back first.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}

void PaintForm(HWND hwnd, HDC dc) {
    auto* access = AccessOf(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    if (access != nullptr) {
        FillRect(dc, &client, access->Background());
    }
}

// Asks for one WM_MOUSELEAVE. The request is used up when that message arrives, so CommonMessage
// repeats it each time the mouse enters another window.
bool TrackLeave(HWND hwnd) {
    TRACKMOUSEEVENT t{};
    t.cbSize = sizeof(t);
    t.dwFlags = TME_LEAVE;
    t.hwndTrack = hwnd;
    return TrackMouseEvent(&t) != FALSE;
}

// The deepest of our controls under a point of the screen, and what that point is to it.
struct ControlHit {
    TControl* control = nullptr;
    HWND window = nullptr;
    POINT at{}; // in the window's client coordinates
    THitArea area = THitArea::haClient;
};

// Walks down from top, one level of children per turn, until no child lies under the point. The
// point is converted again from screen coordinates at each level, since each window has its own
// client origin. If the window found has no control, control stays null and area stays haClient.
ControlHit HitAt(HWND top, POINT screen) {
    HWND window = top;
    for (;;) {
        POINT p = screen;
        ::ScreenToClient(window, &p);
        // Hidden children are skipped, so they do not block what lies beneath them. The call
        // returns the window itself when the point is inside it but over no child.
        HWND child = ChildWindowFromPointEx(window, p, CWP_SKIPINVISIBLE);
        if (child == nullptr || child == window) {
            break;
        }
        window = child;
    }
    ControlHit hit;
    hit.window = window;
    hit.at = screen;
    ::ScreenToClient(window, &hit.at);
    hit.control = ControlOf(window);
    if (hit.control != nullptr) {
        hit.area = hit.control->HitArea(int(hit.at.x), int(hit.at.y));
    }
    return hit;
}

// Translates a control's hit area to the system's code. With a caption or edge code the system
// itself moves or resizes the form, as if a real frame had been hit.
LRESULT HitCode(THitArea area) {
    switch (area) {
    case THitArea::haCaption:
        return HTCAPTION;
    case THitArea::haLeft:
        return HTLEFT;
    case THitArea::haRight:
        return HTRIGHT;
    case THitArea::haTop:
        return HTTOP;
    case THitArea::haBottom:
        return HTBOTTOM;
    case THitArea::haTopLeft:
        return HTTOPLEFT;
    case THitArea::haTopRight:
        return HTTOPRIGHT;
    case THitArea::haBottomLeft:
        return HTBOTTOMLEFT;
    case THitArea::haBottomRight:
        return HTBOTTOMRIGHT;
    case THitArea::haClient:
        break;
    }
    return HTCLIENT;
}

// Double clicks and right clicks on a control's caption or edges go to the control, not to the
// system: the control's own rules say whether they maximise or open a menu, and only once.
bool ForwardNonClient(HWND form, UINT msg, LPARAM l) {
    const ControlHit hit = HitAt(form, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
    // Nothing to forward: a plain client area, or the form's real frame over no special area. The
    // caller then leaves the message to the system.
    if (hit.control == nullptr || hit.area == THitArea::haClient) {
        return false;
    }
    TControl& c = *hit.control;
    const int x = int(hit.at.x), y = int(hit.at.y);
    // A handler may destroy the control or its window. The test looks the control up again through
    // the window and compares addresses, so it does not touch a control that may be gone.
    const auto gone = [&] { return ControlOf(hit.window) != &c; };
    switch (msg) {
    case WM_NCLBUTTONDBLCLK:
        // The first press went to the system's move loop: the control sees it now, so that it
        // knows where the double click was.
        backend::Dispatch::MouseDown(c, TMouseButton::mbLeft, ssLeft, x, y);
        if (gone()) {
            return true;
        }
        backend::Dispatch::MouseUp(c, TMouseButton::mbLeft, 0, x, y);
        if (gone()) {
            return true;
        }
        // Reached only if the control survived the press and the release sent above.
        backend::Dispatch::DblClick(c);
        return true;
    case WM_NCRBUTTONDOWN:
        backend::Dispatch::MouseDown(c, TMouseButton::mbRight, ssRight, x, y);
        return true;
    case WM_NCRBUTTONUP:
        backend::Dispatch::MouseUp(c, TMouseButton::mbRight, 0, x, y);
        return true;
    default:
        return false;
    }
}

// Mouse, keys, focus and colours: what forms and owner-drawn controls share.
bool CommonMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result) {
    TControl* control = ControlOf(hwnd);
    if (control == nullptr) {
        return false;
    }
    // The signed macros are needed: coordinates are negative left of or above the window while the
    // mouse is captured. For messages other than mouse messages these two values mean nothing and
    // are not used.
    const int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
    // The window the mouse is over, shared by all our windows so that leaving one and entering the
    // next are reported in that order.
    static HWND hovered = nullptr;
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
        auto* wc = dynamic_cast<TWinControl*>(control);
        // The focus moves before MouseDown is sent, so the handler already sees the clicked
        // control focused. The test avoids setting the focus again on a window that has it.
        if (wc != nullptr && wc->TabStop() && GetFocus() != hwnd) {
            ::SetFocus(hwnd);
        }
        const TMouseButton b = (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK)
                                   ? TMouseButton::mbRight
                               : msg == WM_MBUTTONDOWN ? TMouseButton::mbMiddle
                                                       : TMouseButton::mbLeft;
        TShiftState s = MouseShift(w);
        // The system sends a double click in place of the second press, so DblClick is followed by
        // a MouseDown marked ssDouble. A control thus still gets a press for each release.
        if (msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK) {
            backend::Dispatch::DblClick(*control);
            // The double click may have destroyed the control; it must not be sent the press then.
            if (ControlOf(hwnd) == nullptr) {
                return true;
            }
            s |= ssDouble;
        }
        backend::Dispatch::MouseDown(*control, b, s, x, y);
        result = 0;
        return true;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        const TMouseButton b = msg == WM_RBUTTONUP   ? TMouseButton::mbRight
                               : msg == WM_MBUTTONUP ? TMouseButton::mbMiddle
                                                     : TMouseButton::mbLeft;
        backend::Dispatch::MouseUp(*control, b, MouseShift(w), x, y);
        result = 0;
        return true;
    }
    case WM_MOUSEMOVE:
        if (hovered != hwnd) {
            // The previous window may have been destroyed since; ControlOf returns null for it and
            // the leave is dropped.
            if (hovered != nullptr && ControlOf(hovered) != nullptr) {
                backend::Dispatch::MouseLeave(*ControlOf(hovered));
            }
            hovered = hwnd;
            TrackLeave(hwnd);
            backend::Dispatch::MouseEnter(*control);
            if (ControlOf(hwnd) == nullptr) {
                return true;
            }
        }
        backend::Dispatch::MouseMove(*control, MouseShift(w), x, y);
        result = 0;
        return true;
    case WM_MOUSELEAVE:
        // Moving straight from A to B reports A's leave in WM_MOUSEMOVE. When A's own
        // WM_MOUSELEAVE arrives after that, hovered is already B, so A is not told twice.
        if (hovered == hwnd) {
            hovered = nullptr;
            backend::Dispatch::MouseLeave(*control);
        }
        result = 0;
        return true;
    case WM_SETCURSOR:
        // The default handling offers WM_SETCURSOR to the parents first. Comparing the window
        // keeps a parent from putting its cursor over a child, and the HTCLIENT test leaves frames
        // to the system.
        if (LOWORD(l) == HTCLIENT && HWND(w) == hwnd) {
            ::SetCursor(LoadCursorW(nullptr, CursorName(control->Cursor())));
            result = TRUE;
            return true;
        }
        return false;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (auto* wc = dynamic_cast<TWinControl*>(control)) {
            backend::Dispatch::KeyDown(*wc, int(w), KeyShift());
            // Keys a control leaves go on to its parent (Escape to the form, say).
            if (IsWindow(hwnd) && ControlOf(hwnd) == control && control->Parent() != nullptr &&
                msg == WM_KEYDOWN) {
                SendMessageW(GetParent(hwnd), msg, w, l);
            }
        }
        // Left to DefWindowProcW, which turns Alt combinations into system commands such as
        // Alt+F4.
        if (msg == WM_SYSKEYDOWN) {
            return false;
        }
        result = 0;
        return true;
    case WM_KEYUP:
        if (auto* wc = dynamic_cast<TWinControl*>(control)) {
            backend::Dispatch::KeyUp(*wc, int(w), KeyShift());
        }
        result = 0;
        return true;
    case WM_CHAR:
        // Tab moves the focus and is not text, so it is kept from KeyPress.
        if (auto* wc = dynamic_cast<TWinControl*>(control); wc != nullptr && w != VK_TAB) {
            backend::Dispatch::KeyPress(*wc, char32_t(w));
        }
        result = 0;
        return true;
    case WM_SETFOCUS:
        if (auto* wc = dynamic_cast<TWinControl*>(control)) {
            backend::Dispatch::Enter(*wc);
        }
        // Repaints so that a control which draws its focus state shows the change.
        InvalidateRect(hwnd, nullptr, FALSE);
        result = 0;
        return true;
    case WM_KILLFOCUS:
        if (auto* wc = dynamic_cast<TWinControl*>(control)) {
            backend::Dispatch::Exit(*wc);
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        result = 0;
        return true;
    case WM_COMMAND:
        // The edit's text changed, by typing, pasting or the program.
        if (HIWORD(w) == EN_CHANGE) {
            if (TControl* child = ControlOf(HWND(l))) {
                backend::Dispatch::TextEdited(*child);
            }
            result = 0;
            return true;
        }
        return false;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        // Sent to the parent before a child draws: w is the DC and l the child's window. A
        // read-only or disabled edit asks with WM_CTLCOLORSTATIC, hence the two cases.
        if (auto* child = AccessOf(HWND(l))) {
            SetTextColor(HDC(w), child->TextColor());
            // The widget offers a brush, but the text background needs a colour, so it is read
            // back from the brush. Otherwise the cells behind the letters could differ from the
            // rest of the field.
            LOGBRUSH lb{};
            GetObjectW(child->Background(), sizeof(lb), &lb);
            SetBkColor(HDC(w), lb.lbColor);
            result = LRESULT(child->Background());
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Declared ahead because WindowProc needs it, while its body needs the complete FormImpl.
LRESULT FormMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l);

LRESULT ControlMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_NCHITTEST:
        // Where the control would move or resize the window, the form's hit test says so.
        if (TControl* c = ControlOf(hwnd)) {
            POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
            ::ScreenToClient(hwnd, &p);
            if (c->HitArea(int(p.x), int(p.y)) != THitArea::haClient) {
                // HTTRANSPARENT makes the system ask the window underneath, and so on down to the
                // form. The form then searches for this same control with HitAt and answers with
                // the matching frame code.
                return HTTRANSPARENT;
            }
        }
        break;
    case WM_ERASEBKGND:
        // Claims the erasing as done: PaintControl covers the whole client area, and erasing first
        // would flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintControl(hwnd, dc, ps.rcPaint);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // Comes from RenderTo and from children drawing their parent's background; w is the DC to draw
    // into.
    case WM_PRINTCLIENT: {
        RECT client{};
        GetClientRect(hwnd, &client);
        PaintControl(hwnd, HDC(w), client);
        return 0;
    }
    case WM_GETDLGCODE:
        // Tells a dialog manager that characters and arrow keys belong to the control.
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    default:
        break;
    }
    LRESULT result = 0;
    if (CommonMessage(hwnd, msg, w, l, result)) {
        return result;
    }
    return DefWindowProcW(hwnd, msg, w, l);
}

// Window procedure of both classes. It chooses by class name and not by the widget, because
// messages arrive before Attach has set the property.
LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    try {
        wchar_t cls[32] = {};
        GetClassNameW(hwnd, cls, 32);
        if (lstrcmpW(cls, kFormClass) == 0) {
            return FormMessage(hwnd, msg, w, l);
        }
        return ControlMessage(hwnd, msg, w, l);
    } catch (...) {
        // An exception must not travel through the system's code that called us. It is kept here,
        // and the message loop reports it after dispatching.
        KeepException(std::current_exception());
        return 0;
    }
}

// ---- label

class LabelImpl final : public Win32Widget<backend::LabelImpl> {
public:
    explicit LabelImpl(TLabel& label) : Win32Widget(label) {
        Attach(CreateChild(kControlClass, 0));
    }
    // Measures on the screen's DC, so the result does not depend on the label's window being shown
    // or sized.
    TSize TextSize() const override {
        const auto& label = static_cast<const TLabel&>(owner_);
        HDC dc = GetDC(nullptr);
        GdiCanvas canvas(dc);
        const TSize s = canvas.TextExtent(label.Caption(), label.Font());
        ReleaseDC(nullptr, dc);
        return s;
    }
    // Nothing is stored here: PaintControl reads the alignment from the label itself, so a repaint
    // is enough.
    void SetAlignment(TAlignment) override { Invalidate(); }
    void SetTransparent(bool) override { Invalidate(); }
    void SetFocusControl(backend::WidgetImpl*) override {}
};

// ---- edit

class EditImpl final : public Win32Widget<backend::EditImpl> {
public:
    explicit EditImpl(TEdit& edit) : Win32Widget(edit) {
        Attach(CreateChild(L"EDIT", ES_AUTOHSCROLL | ES_LEFT, WS_EX_CLIENTEDGE));
        // Replaces the button-face default of the base class. Attach leaves the brush uncreated,
        // so the first Background() already uses this colour.
        color_ = clWindow;
        // The reference data is an EditImpl*, as EditProc casts it back to, unlike the window
        // property, which holds a WindowAccess*.
        SetWindowSubclass(hwnd_, EditProc, 1, DWORD_PTR(this));
        SetMaxLength(0);
    }
    // Runs before the base destructor destroys the window. Otherwise the messages of that
    // destruction would reach Message() on an object whose EditImpl part is gone.
    ~EditImpl() override { RemoveWindowSubclass(hwnd_, EditProc, 1); }
    // No InvalidateRect as in the base class: the EDIT control redraws itself when its text
    // changes.
    void SetText(const std::string& text) override { SetWindowTextW(hwnd_, Widen(text).c_str()); }
    void SetMaxLength(int n) override {
        // 0 would be the system's largest limit; the library's "no limit" is the classic one.
        SendMessageW(hwnd_, EM_LIMITTEXT, n > 0 ? WPARAM(n) : WPARAM(0x7FFFFFFE), 0);
    }
    void SetReadOnly(bool v) override { SendMessageW(hwnd_, EM_SETREADONLY, v, 0); }
    // From 0 to -1 is the EDIT control's way to select the whole text.
    void SelectAll() override { SendMessageW(hwnd_, EM_SETSEL, 0, -1); }

private:
    static LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l, UINT_PTR,
                                     DWORD_PTR ref) {
        try {
            return static_cast<EditImpl*>(reinterpret_cast<void*>(ref))->Message(hwnd, msg, w, l);
        } catch (...) {
            KeepException(std::current_exception());
            return 0;
        }
    }

    // Sees the edit's messages before the system's own procedure does. What is not answered here
    // goes on to DefSubclassProc, which does the actual editing.
    LRESULT Message(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
        auto& edit = static_cast<TEdit&>(owner_);
        switch (msg) {
        case WM_CHAR: {
            // Neither the key filter nor the text gets a tab character; HandleTab uses the key to
            // move the focus.
            if (w == VK_TAB) {
                return 0;
            }
            char32_t c = char32_t(w);
            // A character beyond the first plane comes in two halves: the filter sees it whole.
            if (w >= 0xD800 && w < 0xDC00) {
                high_surrogate_ = wchar_t(w);
                return 0;
            }
            if (w >= 0xDC00 && w < 0xE000 && high_surrogate_ != 0) {
                // Example: U+1F600 arrives as D83D and DE00. (D83D - D800) << 10 is F400, DE00 -
                // DC00 is 200, and with 10000 added the sum is 1F600 (all hexadecimal).
                c = 0x10000 + ((char32_t(high_surrogate_) - 0xD800) << 10) + (char32_t(w) - 0xDC00);
            }
            high_surrogate_ = 0;
            // The handler's answer decides what is inserted: the same character, another one, or 0
            // for none. Act carries that out.
            const char32_t key = backend::Dispatch::KeyPress(edit, c);
            // The handler may have destroyed the edit, in which case neither this object nor the
            // window may be used any more.
            if (!IsWindow(hwnd) || ControlOf(hwnd) != &edit) {
                return 0;
            }
            return Act(hwnd, key, c, l);
        }
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (msg == WM_KEYDOWN) {
                backend::Dispatch::KeyDown(edit, int(w), KeyShift());
            } else {
                backend::Dispatch::KeyUp(edit, int(w), KeyShift());
            }
            if (!IsWindow(hwnd) || ControlOf(hwnd) != &edit) {
                return 0;
            }
            break;
        case WM_SETFOCUS:
            // The handler is told first; the edit still needs the message afterwards to set up its
            // caret.
            backend::Dispatch::Enter(edit);
            break;
        case WM_KILLFOCUS:
            backend::Dispatch::Exit(edit);
            break;
        case WM_GETDLGCODE:
            // Adds to what the EDIT control asks for itself, so that a dialog manager leaves it
            // the other keys as well.
            return DefSubclassProc(hwnd, msg, w, l) | DLGC_WANTALLKEYS;
        default:
            break;
        }
        return DefSubclassProc(hwnd, msg, w, l);
    }

    // Passes the filtered character to the edit as WM_CHAR, straight to DefSubclassProc so that it
    // does not run through the filter again.
    LRESULT Act(HWND hwnd, char32_t key, char32_t typed, LPARAM l) {
        if (key == 0) {
            return 0;
        }
        if (key == typed && typed < 0x10000) {
            DefSubclassProc(hwnd, WM_CHAR, WPARAM(typed), l);
        } else if (key < 0x10000) {
            DefSubclassProc(hwnd, WM_CHAR, WPARAM(key), l);
        } else {
            // A character beyond FFFF is split again, since WM_CHAR carries 16 bits. For 1F600, v
            // is F600; v >> 10 is 3D and v & 3FF is 200, which gives D83D and DE00.
            const char32_t v = key - 0x10000;
            DefSubclassProc(hwnd, WM_CHAR, WPARAM(0xD800 + (v >> 10)), l);
            DefSubclassProc(hwnd, WM_CHAR, WPARAM(0xDC00 + (v & 0x3FF)), l);
        }
        return 0;
    }

    // First half of a character whose second half is still to come; 0 when none is waiting.
    wchar_t high_surrogate_ = 0;
};

// ---- owner-drawn control

class CustomImpl final : public Win32Widget<backend::CustomImpl> {
public:
    explicit CustomImpl(TCustomControl& c) : Win32Widget(c) {
        Attach(CreateChild(kControlClass, 0));
    }
    void SetCapture(bool on) override {
        if (on) {
            ::SetCapture(hwnd_);
        } else if (GetCapture() == hwnd_) {
            ReleaseCapture();
        }
    }
    void SetAccessibleRole(TAccessibleRole) override {}
};

// ---- form

class FormImpl final : public Win32Widget<backend::FormImpl> {
public:
    explicit FormImpl(TForm& f) : Win32Widget(f) {
        RegisterClasses();
        Attach(CreateWindowExW(0, kFormClass, L"", Style(), CW_USEDEFAULT, CW_USEDEFAULT, 320, 240,
                               nullptr, nullptr, Instance(), nullptr));
    }
    // EndModal lets a running modal loop wake and stop. The other windows are enabled before the
    // base class destroys this one, so that the system can activate one of them and not another
    // program's window.
    ~FormImpl() override {
        EndModal();
        if (modal_) {
            EnableOthers(true);
        }
    }

    // A form is a top-level window and keeps no parent.
    void SetParent(backend::WidgetImpl*) override {}
    // Only recorded: Show and Hide change the window itself.
    void SetVisible(bool v) override { visible_ = v; }
    // r is the client area in screen coordinates, so the frame is added around it. Without a frame
    // the rectangle stays the same.
    void SetBounds(const TRect& r) override {
        RECT rc{r.left, r.top, r.right, r.bottom};
        AdjustWindowRectEx(&rc, DWORD(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                           DWORD(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)));
        // Stores the rectangle as the place to return to, so that setting bounds does not itself
        // end the maximised or minimised state.
        if (IsZoomed(hwnd_) || IsIconic(hwnd_)) {
            WINDOWPLACEMENT wp{};
            wp.length = sizeof(wp);
            GetWindowPlacement(hwnd_, &wp);
            wp.rcNormalPosition = rc;
            SetWindowPlacement(hwnd_, &wp);
            return;
        }
        SetWindowPos(hwnd_, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The bounds are read before the style changes and set again after it, so the client area
    // stays put while the frame around it appears or disappears.
    void SetFrameless(bool frameless) override {
        frameless_ = frameless;
        const TRect keep = Bounds();
        SetWindowLongPtrW(hwnd_, GWL_STYLE,
                          Style() | (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE));
        // SWP_FRAMECHANGED makes the system work out the frame anew; a changed style does not take
        // effect on the frame without it.
        SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        SetBounds(keep);
    }
    void SetMinMaxSize(TSize min, TSize max) override {
        min_ = min;
        max_ = max;
    }
    void Show() override {
        auto& form = static_cast<TForm&>(owner_);
        if (form.Modal()) {
            // The main window becomes the owner of a modal form, which keeps the form above it.
            // The main form cannot own itself, so it gets none.
            TForm* main = Application->MainForm();
            HWND owner = main != nullptr && main != &form ? WindowOf(main->Impl()) : nullptr;
            SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, LONG_PTR(owner));
        }
        int show = state_ == TWindowState::wsMaximized   ? SW_SHOWMAXIMIZED
                   : state_ == TWindowState::wsMinimized ? SW_SHOWMINIMIZED
                                                         : SW_SHOW;
        static bool first_main = true;
        if (first_main && Application->MainForm() == &form) {
            // The first showing of the main window follows how the process was started.
            first_main = false;
            STARTUPINFOW si{};
            si.cb = sizeof(si);
            GetStartupInfoW(&si);
            // The starter's wish counts only where the form asks for a normal window; a form set
            // to be maximised or minimised keeps its own state.
            if ((si.dwFlags & STARTF_USESHOWWINDOW) && si.wShowWindow != SW_SHOWDEFAULT &&
                si.wShowWindow != SW_SHOWNORMAL && state_ == TWindowState::wsNormal) {
                show = si.wShowWindow;
            }
        }
        ShowWindow(hwnd_, show);
        SetForegroundWindow(hwnd_);
        // Paints now instead of waiting until the message queue is empty.
        UpdateWindow(hwnd_);
    }
    void Hide() override {
        if (modal_) {
            // Before hiding, not after: if the other windows were still disabled when this one
            // vanished, the system would have to activate some other program's window.
            EnableOthers(true);
            modal_ = false;
        }
        ShowWindow(hwnd_, SW_HIDE);
    }
    // Blocks in a message loop of its own until EndModal is called, the program quits or the form
    // is destroyed.
    void RunModal() override {
        // EndModal was called before the loop began: the request is used up and the form does not
        // block.
        if (end_requested_) {
            end_requested_ = false;
            return;
        }
        modal_ = true;
        EnableOthers(false);
        in_loop_ = true;
        // Kept in a local variable because members cannot be read once the form is destroyed.
        HWND self = hwnd_;
        MSG msg;
        while (!end_requested_) {
            const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
            // 0 stands for WM_QUIT and -1 for an error, so a plain test for non-zero would take an
            // error for a message.
            if (got == 0 || got == -1) {
                PostQuitMessage(int(msg.wParam)); // the outer loop ends too
                break;
            }
            if (!HandleTab(msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            // Reports what WindowProc or EditProc kept while this message was handled.
            ReportKeptException();
            // IsWindow alone is not enough, since a handle can be used again for a new window; the
            // property must still lead to this object. It is checked before end_requested_ is read
            // again.
            if (!IsWindow(self) || AccessOf(self) != this) {
                return; // destroyed under its own loop
            }
        }
        in_loop_ = false;
        end_requested_ = false;
        // Hide may have done this already, for instance when the form was closed from within the
        // loop.
        if (modal_) {
            EnableOthers(true);
            modal_ = false;
        }
    }
    void EndModal() override {
        end_requested_ = true;
        if (in_loop_) {
            // GetMessageW sleeps until a message comes, so setting the flag alone would leave the
            // loop waiting.
            PostMessageW(hwnd_, WM_NULL, 0, 0); // wakes the loop
        }
    }
    // While hidden, the answer is the state Show will apply. Once visible, the window is asked,
    // since the user can change its state without passing through SetWindowState.
    TWindowState WindowState() const override {
        if (!IsWindowVisible(hwnd_)) {
            return state_;
        }
        return IsIconic(hwnd_)   ? TWindowState::wsMinimized
               : IsZoomed(hwnd_) ? TWindowState::wsMaximized
                                 : TWindowState::wsNormal;
    }
    void SetWindowState(TWindowState s) override {
        state_ = s;
        if (!IsWindowVisible(hwnd_)) {
            return;
        }
        ShowWindow(hwnd_, s == TWindowState::wsMinimized   ? SW_MINIMIZE
                          : s == TWindowState::wsMaximized ? SW_MAXIMIZE
                                                           : SW_RESTORE);
    }
    // The system moves and resizes the window, as if its frame had been grabbed.
    bool StartSystemMove() override { return NonClientDrag(HTCAPTION); }
    bool StartSystemResize(unsigned edges) override {
        const bool l = edges & weLeft, t = edges & weTop, r = edges & weRight, b = edges & weBottom;
        // Corners are tested before single sides, since a corner has two bits set. weLeft | weTop
        // gives HTTOPLEFT, weLeft alone HTLEFT, and no bits HTNOWHERE, which starts nothing.
        const WPARAM hit = t && l   ? HTTOPLEFT
                           : t && r ? HTTOPRIGHT
                           : b && l ? HTBOTTOMLEFT
                           : b && r ? HTBOTTOMRIGHT
                           : l      ? HTLEFT
                           : r      ? HTRIGHT
                           : t      ? HTTOP
                           : b      ? HTBOTTOM
                                    : HTNOWHERE;
        return hit != HTNOWHERE && NonClientDrag(hit);
    }
    // The system's own window menu, in the user's language: restore, minimise, maximise, close.
    // The library's captions are for backends that have no such menu. The skin moves and sizes
    // the window, so the menu has no Move and Size.
    void ShowMenu(TPoint screenPos, const std::vector<backend::WindowMenuItem>&) override {
        GetSystemMenu(hwnd_, TRUE); // a fresh copy of the standard menu
        HMENU menu = GetSystemMenu(hwnd_, FALSE);
        if (menu == nullptr) {
            return;
        }
        // Only the window's states and close (Wine adds an entry of its own); one separator
        // before close.
        for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
            const UINT id = GetMenuItemID(menu, i);
            const bool keep = id == SC_RESTORE || id == SC_MINIMIZE || id == SC_MAXIMIZE ||
                              id == SC_CLOSE || (id == 0 && i > 0);
            if (!keep) {
                DeleteMenu(menu, UINT(i), MF_BYPOSITION);
            }
        }
        for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
            const bool separator = GetMenuItemID(menu, i) == 0;
            const bool last = i == GetMenuItemCount(menu) - 1;
            // Removes a separator at either end or right after another one, as deleted entries may
            // leave such behind.
            if (separator && (last || i == 0 || GetMenuItemID(menu, i - 1) == 0)) {
                DeleteMenu(menu, UINT(i), MF_BYPOSITION);
            }
        }
        const bool maximised = IsZoomed(hwnd_), minimised = IsIconic(hwnd_);
        const auto state = [](bool on) {
            return UINT(MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
        };
        // Set by hand to match the window's present state, because the menu is opened here and
        // with TPM_NONOTIFY.
        EnableMenuItem(menu, SC_RESTORE, state(maximised || minimised));
        EnableMenuItem(menu, SC_MINIMIZE, state(!minimised));
        EnableMenuItem(menu, SC_MAXIMIZE, state(!maximised));
        EnableMenuItem(menu, SC_CLOSE, state(true));
        // The window must be in the foreground, or the menu would not close when the user clicks
        // elsewhere.
        SetForegroundWindow(hwnd_);
        const UINT chosen = UINT(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY, screenPos.x,
                                                  screenPos.y, hwnd_, nullptr));
        // 0 means that the menu was dismissed. A choice is sent on as if it came from the system's
        // own menu, so Close ends up as WM_CLOSE in FormMessage.
        if (chosen != 0) {
            SendMessageW(hwnd_, WM_SYSCOMMAND, chosen, 0);
        }
    }
    bool Active() const override { return GetActiveWindow() == hwnd_; }
    void Raise() override {
        SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(hwnd_);
    }
    TRect FrameBounds() const override {
        RECT rc{};
        GetWindowRect(hwnd_, &rc);
        return {int(rc.left), int(rc.top), int(rc.right), int(rc.bottom)};
    }
    TPoint ClientToScreen(TPoint p) const override { return Win32Widget::ClientToScreen(p); }

    // The client area in screen coordinates: a form's bounds.
    TRect Bounds() const {
        RECT rc{};
        GetClientRect(hwnd_, &rc);
        POINT o{0, 0};
        ::ClientToScreen(hwnd_, &o);
        return TRect::FromSize(o.x, o.y, rc.right, rc.bottom);
    }
    // Answers WM_GETMINMAXINFO. The limits are kept for the client area but the system wants whole
    // window sizes, so the frame is added. A limit of 0 means none in that direction.
    void MinMaxInfo(MINMAXINFO& info) const {
        const DWORD style = DWORD(GetWindowLongPtrW(hwnd_, GWL_STYLE));
        const DWORD ex = DWORD(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
        auto frame = [&](TSize s) {
            RECT rc{0, 0, s.cx, s.cy};
            AdjustWindowRectEx(&rc, style, FALSE, ex);
            return POINT{rc.right - rc.left, rc.bottom - rc.top};
        };
        if (min_.cx > 0 || min_.cy > 0) {
            const POINT p = frame(min_);
            // With min_ 300 by 0 and a frame adding 16 across, the width limit becomes at least
            // 316, while the height keeps the system's own minimum.
            info.ptMinTrackSize.x = std::max<LONG>(info.ptMinTrackSize.x, min_.cx > 0 ? p.x : 0);
            info.ptMinTrackSize.y = std::max<LONG>(info.ptMinTrackSize.y, min_.cy > 0 ? p.y : 0);
        }
        // Replaces the system's minimum, which is meant for windows with a caption, so that a
        // frameless form can be smaller.
        if (frameless_) {
            info.ptMinTrackSize.x = std::max<LONG>(min_.cx, 1);
            info.ptMinTrackSize.y = std::max<LONG>(min_.cy, 1);
        }
        if (max_.cx > 0 || max_.cy > 0) {
            const POINT p = frame(max_);
            if (max_.cx > 0) {
                info.ptMaxTrackSize.x = p.x;
            }
            if (max_.cy > 0) {
                info.ptMaxTrackSize.y = p.y;
            }
        }
        if (frameless_) {
            // A window without a frame would cover the task bar: it maximises to the work area.
            HMONITOR mon = MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST);
            MONITORINFO mi{};
            mi.cbSize = sizeof(mi);
            if (GetMonitorInfoW(mon, &mi)) {
                // Relative to the monitor. Example: a monitor 1920 by 1080 with a task bar 40 high
                // at the top gives position 0,40 and size 1920 by 1040.
                info.ptMaxPosition = {mi.rcWork.left - mi.rcMonitor.left,
                                      mi.rcWork.top - mi.rcMonitor.top};
                info.ptMaxSize = {mi.rcWork.right - mi.rcWork.left,
                                  mi.rcWork.bottom - mi.rcWork.top};
            }
        }
    }
    bool Frameless() const { return frameless_; }

private:
    DWORD Style() const {
        return frameless_
                   ? (WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN)
                   : (WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN);
    }
    // Pretends that the button was pressed on the given part of the frame, which starts the
    // system's move or resize loop. Refused for hidden and maximised windows.
    bool NonClientDrag(WPARAM hit) {
        if (!IsWindowVisible(hwnd_) || IsZoomed(hwnd_)) {
            return false;
        }
        POINT p{};
        GetCursorPos(&p);
        // The pressed control may still hold the mouse, which would keep the system's loop from
        // getting it.
        ReleaseCapture();
        // Posted: the system's move loop starts once the skin's mouse handler has returned.
        PostMessageW(hwnd_, WM_NCLBUTTONDOWN, hit, MAKELPARAM(p.x, p.y));
        return true;
    }
    // A modal form disables the application's other windows while it is up.
    void EnableOthers(bool enable) {
        if (!enable) {
            disabled_.clear();
            EnumThreadWindows(
                GetCurrentThreadId(),
                [](HWND h, LPARAM self) -> BOOL {
                    auto* me = reinterpret_cast<FormImpl*>(self);
                    // Windows that are already disabled are not recorded. Example: form A disables
                    // main window M, then form B opens and disables just A. When B ends, A is
                    // enabled again and M stays disabled until A ends.
                    if (h != me->hwnd_ && IsWindowVisible(h) && IsWindowEnabled(h)) {
                        me->disabled_.push_back(h);
                        EnableWindow(h, FALSE);
                    }
                    return TRUE;
                },
                LPARAM(this));
        } else {
            for (HWND h : disabled_) {
                // A window may have been destroyed while the modal form was up.
                if (IsWindow(h)) {
                    EnableWindow(h, TRUE);
                }
            }
            disabled_.clear();
        }
    }

    bool frameless_ = false;
    TSize min_, max_;
    // The state last requested; Show applies it.
    TWindowState state_ = TWindowState::wsNormal;
    bool modal_ = false;
    // True while RunModal is fetching messages, so that EndModal posts its wake-up message just
    // then.
    bool in_loop_ = false;
    bool end_requested_ = false;
    // The windows this form disabled itself, and thus the ones it has to enable again.
    std::vector<HWND> disabled_;
};

LRESULT FormMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    auto* impl = dynamic_cast<FormImpl*>(AccessOf(hwnd));
    auto* form = impl != nullptr ? static_cast<TForm*>(&impl->Control()) : nullptr;
    // During creation and destruction the window has no widget, and the system's defaults apply.
    if (form == nullptr) {
        return DefWindowProcW(hwnd, msg, w, l);
    }
    switch (msg) {
    case WM_CLOSE:
        // Closing is the form's decision: it hides the window or ends the program.
        backend::Dispatch::CloseRequested(*form);
        // Answered here, since DefWindowProcW would destroy the window.
        return 0;
    case WM_ERASEBKGND: {
        RECT rc{};
        GetClientRect(hwnd, &rc);
        FillRect(HDC(w), &rc, impl->Background());
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintForm(hwnd, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        PaintForm(hwnd, HDC(w));
        return 0;
    case WM_SIZE:
    case WM_MOVE:
        // A minimised window is parked at coordinates off the screen, which must not become the
        // form's bounds.
        if (!IsIconic(hwnd)) {
            backend::Dispatch::Moved(*form, impl->Bounds());
        }
        // Moved may have destroyed the form, so it is looked up again. A size change also covers
        // minimising, maximising and restoring, hence the state report.
        if (msg == WM_SIZE && ControlOf(hwnd) == form) {
            backend::Dispatch::WindowStateChanged(*form);
        }
        return 0;
    case WM_GETMINMAXINFO:
        impl->MinMaxInfo(*reinterpret_cast<MINMAXINFO*>(l));
        return 0;
    case WM_NCHITTEST: {
        // The system's own frame has priority; only inside the client area do the controls decide
        // whether a point acts as caption or edge.
        const LRESULT hit = DefWindowProcW(hwnd, msg, w, l);
        if (hit != HTCLIENT) {
            return hit;
        }
        return HitCode(HitAt(hwnd, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}).area);
    }
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
        if (ForwardNonClient(hwnd, msg, l)) {
            return 0;
        }
        break;
    case WM_SYSCOMMAND:
        // A maximised window stays where it is, as it does with a system frame.
        if (((w & 0xFFF0) == SC_MOVE || (w & 0xFFF0) == SC_SIZE) && IsZoomed(hwnd)) {
            return 0;
        }
        break;
    default:
        break;
    }
    LRESULT result = 0;
    if (CommonMessage(hwnd, msg, w, l, result)) {
        return result;
    }
    return DefWindowProcW(hwnd, msg, w, l);
}

} // namespace

// Null for windows that have no widget, so it also serves as the test whether a control's window
// still exists.
TControl* ControlOf(HWND hwnd) {
    WindowAccess* a = AccessOf(hwnd);
    return a != nullptr ? &a->Control() : nullptr;
}

// Goes sideways from the library's interface to WindowAccess, which a widget has as its other
// base. Null in gives null out.
HWND WindowOf(const backend::WidgetImpl* impl) {
    auto* a = dynamic_cast<const WindowAccess*>(impl);
    return a != nullptr ? a->Hwnd() : nullptr;
}

// Has the parent draw itself into dc, shifted so that the part under the control lands at 0,0. A
// parent that is itself a control draws its own parent first, so the call climbs up to the form.
// Parents without a widget are left out.
void PaintParentBackground(HWND hwnd, HDC dc) {
    HWND parent = GetParent(hwnd);
    if (parent == nullptr || AccessOf(parent) == nullptr) {
        return;
    }
    POINT o{0, 0};
    MapWindowPoints(hwnd, parent, &o, 1);
    POINT old{};
    // For a control at 30,20 in its parent the origin moves by -30,-20, so the parent's pixel
    // 30,20 falls on 0,0. The old origin is restored below, as the caller goes on drawing in dc.
    OffsetViewportOrgEx(dc, -o.x, -o.y, &old);
    SendMessageW(parent, WM_PRINTCLIENT, WPARAM(dc), PRF_CLIENT);
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

// Called by the message loop before dispatching. True means the key was consumed and the message
// must not be dispatched; false leaves it to normal handling.
bool HandleTab(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB) {
        return false;
    }
    TControl* c = ControlOf(msg.hwnd);
    TForm* form = c != nullptr ? c->ParentForm() : nullptr;
    if (form == nullptr) {
        return false;
    }
    std::vector<TWinControl*> chain = form->TabChain();
    std::erase_if(chain, [](TWinControl* w) { return !w->CanFocus(); });
    if (chain.empty()) {
        // Nothing can take the focus, but Tab is still consumed.
        return true;
    }
    const bool back = GetKeyState(VK_SHIFT) < 0;
    // The size of the chain stands for "no control focused".
    std::size_t at = chain.size();
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (chain[i]->Focused()) {
            at = i;
        }
    }
    std::size_t next = 0;
    if (at == chain.size()) {
        // With no focus yet, Tab starts at the first control and Shift+Tab at the last.
        next = back ? chain.size() - 1 : 0;
    } else {
        // Wraps at both ends. Adding the size first keeps the unsigned index from going below
        // zero: in a chain of 3, going back from 0 gives (0 + 3 - 1) % 3 = 2.
        next = back ? (at + chain.size() - 1) % chain.size() : (at + 1) % chain.size();
    }
    backend::Dispatch::Guard([&] { chain[next]->SetFocus(); });
    return true;
}

} // namespace forms::win32

namespace forms::backend {

// This and the functions below hand the library a widget behind its interface. The caller owns it,
// and the native window lives as long as it does. EFormsError is thrown if the window cannot be
// created.
std::unique_ptr<LabelImpl> CreateLabel(TLabel& label) {
    return std::make_unique<win32::LabelImpl>(label);
}
std::unique_ptr<EditImpl> CreateEdit(TEdit& edit) {
    return std::make_unique<win32::EditImpl>(edit);
}
std::unique_ptr<CustomImpl> CreateCustom(TCustomControl& control) {
    return std::make_unique<win32::CustomImpl>(control);
}
std::unique_ptr<FormImpl> CreateForm(TForm& form) {
    return std::make_unique<win32::FormImpl>(form);
}

} // namespace forms::backend
