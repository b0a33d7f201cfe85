// Top-level forms: frame or none, modal loops, window states, the window menu, and the
// procedure of the form class with its hit test for frameless skinned windows.
#include "forms/win32/widget.h"

#include <optional>
#include <windowsx.h>

namespace forms::win32 {

namespace {

void PaintForm(HWND hwnd, HDC dc) {
    auto* access = AccessOf(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    if (access != nullptr) {
        FillRect(dc, &client, access->Background());
    }
}

// The deepest of our controls under a point of the screen, and what that point is to it.
struct ControlHit {
    TControl* control = nullptr;
    HWND window = nullptr;
    POINT at{}; // in the window's client coordinates, logical
    THitArea area = THitArea::haClient;
};

ControlHit HitAt(HWND top, POINT screen) {
    HWND window = top;
    for (;;) {
        POINT p = screen;
        ::ScreenToClient(window, &p);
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
    const double scale = ScaleOf(window);
    hit.at = {ToLogical(hit.at.x, scale), ToLogical(hit.at.y, scale)};
    hit.control = ControlOf(window);
    if (hit.control != nullptr) {
        hit.area = hit.control->HitArea(int(hit.at.x), int(hit.at.y));
    }
    return hit;
}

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
    if (hit.control == nullptr || hit.area == THitArea::haClient) {
        return false;
    }
    TControl& c = *hit.control;
    const int x = int(hit.at.x), y = int(hit.at.y);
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

constexpr const wchar_t* kFocusProperty = L"FormsFocus";

// Gives the focus back to the control of `form` that had it last; false when there is none
// that can take it.
bool RestoreFocus(HWND form) {
    auto* last = static_cast<HWND>(GetPropW(form, kFocusProperty));
    if (last == nullptr || !IsWindow(last) || !IsChild(form, last) || !IsWindowVisible(last) ||
        !IsWindowEnabled(last)) {
        return false;
    }
    if (GetFocus() != last) {
        ::SetFocus(last);
    }
    return true;
}

class FormImpl final : public Win32Widget<backend::FormImpl> {
public:
    explicit FormImpl(TForm& f) : Win32Widget(f) {
        RegisterClasses();
        Attach(CreateWindowExW(0, kFormClass, L"", Style(), CW_USEDEFAULT, CW_USEDEFAULT, 320, 240,
                               nullptr, nullptr, Instance(), nullptr));
    }
    ~FormImpl() override {
        RemovePropW(hwnd_, kFocusProperty);
        EndModal();
        if (modal_) {
            EnableOthers(true);
        }
    }

    void SetParent(backend::WidgetImpl*) override {}
    void SetVisible(bool v) override { visible_ = v; }
    void SetBounds(const TRect& r) override {
        if (!shown_) {
            // The description sets the place a property at a time, and every move of a window
            // is a round trip to the window system: it is placed once, when first shown.
            pending_ = r;
            has_pending_ = true;
            return;
        }
        RECT rc = FrameRect(r);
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
    void SetFrameless(bool frameless) override {
        frameless_ = frameless;
        if (!shown_) {
            // The frame is laid out with the place, when first shown.
            SetWindowLongPtrW(hwnd_, GWL_STYLE, Style());
            if (!has_pending_) {
                pending_ = Bounds();
                has_pending_ = true;
            }
            return;
        }
        const TRect keep = Bounds();
        SetWindowLongPtrW(hwnd_, GWL_STYLE,
                          Style() | (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE));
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
        PlaceFirst();
        if (form.Modal()) {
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
            if ((si.dwFlags & STARTF_USESHOWWINDOW) && si.wShowWindow != SW_SHOWDEFAULT &&
                si.wShowWindow != SW_SHOWNORMAL && state_ == TWindowState::wsNormal) {
                show = si.wShowWindow;
            }
        }
        if (IsMain()) {
            // The application window carries the task-bar button; the form it owns has none.
            SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, LONG_PTR(ApplicationWindow()));
            ShowApplicationWindow(show);
            if (ApplicationMinimised()) {
                return; // shown when the application is restored
            }
        }
        ShowWindow(hwnd_, show);
        SetForegroundWindow(hwnd_);
        // Painted from the loop, once the library has given a control the focus: painting here
        // would paint the window twice, before and after.
        if (form.Modal()) {
            dialog_shown_ = true;
            NotifyDialog(hwnd_, true);
        }
    }
    void Hide() override {
        if (modal_) {
            EnableOthers(true);
            modal_ = false;
        }
        // The window that opened this one takes the activation before this one is hidden, as
        // for a message box (WM_ENABLE below).
        if (GetActiveWindow() == hwnd_) {
            HWND owner = GetWindow(hwnd_, GW_OWNER);
            if (owner != nullptr && owner != ApplicationWindow() && IsWindowVisible(owner) &&
                IsWindowEnabled(owner)) {
                SetActiveWindow(owner);
            }
        }
        ShowWindow(hwnd_, SW_HIDE);
        if (dialog_shown_) {
            dialog_shown_ = false;
            NotifyDialog(hwnd_, false);
        }
    }
    void RunModal() override {
        if (end_requested_) {
            end_requested_ = false;
            return;
        }
        modal_ = true;
        EnableOthers(false);
        in_loop_ = true;
        HWND self = hwnd_;
        MSG msg;
        while (!end_requested_) {
            const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
            if (got == 0 || got == -1) {
                PostQuitMessage(int(msg.wParam)); // the outer loop ends too
                break;
            }
            if (!HandleTab(msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            ReportKeptException();
            if (!IsWindow(self) || AccessOf(self) != this) {
                return; // destroyed under its own loop
            }
        }
        in_loop_ = false;
        end_requested_ = false;
        if (modal_) {
            EnableOthers(true);
            modal_ = false;
        }
    }
    void EndModal() override {
        end_requested_ = true;
        if (in_loop_) {
            PostMessageW(hwnd_, WM_NULL, 0, 0); // wakes the loop
        }
    }
    TWindowState WindowState() const override {
        if (IsMain() && ApplicationMinimised()) {
            return TWindowState::wsMinimized;
        }
        if (!IsWindowVisible(hwnd_)) {
            return state_;
        }
        return IsIconic(hwnd_)   ? TWindowState::wsMinimized
               : IsZoomed(hwnd_) ? TWindowState::wsMaximized
                                 : TWindowState::wsNormal;
    }
    void SetWindowState(TWindowState s) override {
        if (IsMain() && (s == TWindowState::wsMinimized || ApplicationMinimised()) &&
            IsWindowVisible(ApplicationWindow())) {
            // The main form is minimised with the application, to its task-bar button.
            if (s == TWindowState::wsMinimized) {
                MinimiseApplication();
                return;
            }
            RestoreApplication();
        }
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
    // The system's own window menu, in the user's language: restore, move, size, minimise,
    // maximise, close. The library's captions are for backends that have no such menu. Move and
    // Size are the system's keyboard loops, as in every window.
    void ShowMenu(TPoint screenPos, const std::vector<backend::WindowMenuItem>&, bool) override {
        GetSystemMenu(hwnd_, TRUE); // a fresh copy of the standard menu
        HMENU menu = GetSystemMenu(hwnd_, FALSE);
        if (menu == nullptr) {
            return;
        }
        // Only the window's states and close (Wine adds an entry of its own); one separator
        // before close.
        for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
            const UINT id = GetMenuItemID(menu, i);
            const bool keep = id == SC_RESTORE || id == SC_MOVE || id == SC_SIZE ||
                              id == SC_MINIMIZE || id == SC_MAXIMIZE || id == SC_CLOSE ||
                              (id == 0 && i > 0);
            if (!keep) {
                DeleteMenu(menu, UINT(i), MF_BYPOSITION);
            }
        }
        for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
            const bool separator = GetMenuItemID(menu, i) == 0;
            const bool last = i == GetMenuItemCount(menu) - 1;
            if (separator && (last || i == 0 || GetMenuItemID(menu, i - 1) == 0)) {
                DeleteMenu(menu, UINT(i), MF_BYPOSITION);
            }
        }
        const bool maximised = IsZoomed(hwnd_), minimised = IsIconic(hwnd_);
        const auto state = [](bool on) {
            return UINT(MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
        };
        const bool sizeable = static_cast<const TForm&>(owner_).Sizeable();
        EnableMenuItem(menu, SC_RESTORE, state(maximised || minimised));
        EnableMenuItem(menu, SC_MOVE, state(!maximised && !minimised));
        EnableMenuItem(menu, SC_SIZE, state(!maximised && !minimised && sizeable));
        EnableMenuItem(menu, SC_MINIMIZE, state(!minimised));
        EnableMenuItem(menu, SC_MAXIMIZE, state(!maximised));
        EnableMenuItem(menu, SC_CLOSE, state(true));
        // Shown as a copy: the system sets the states of its own menu again as it opens it, and
        // greys Size for a window without a system frame, which the skin's frame sizes.
        HMENU shown = CreatePopupMenu();
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            wchar_t text[256] = {};
            MENUITEMINFOW item{};
            item.cbSize = sizeof(item);
            item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING | MIIM_BITMAP;
            item.dwTypeData = text;
            item.cch = UINT(std::size(text));
            if (GetMenuItemInfoW(menu, UINT(i), TRUE, &item)) {
                InsertMenuItemW(shown, UINT(i), TRUE, &item);
            }
        }
        SetForegroundWindow(hwnd_);
        const double scale = ScaleOf(hwnd_);
        const UINT chosen =
            UINT(TrackPopupMenuEx(shown, TPM_RETURNCMD | TPM_NONOTIFY, ToDevice(screenPos.x, scale),
                                  ToDevice(screenPos.y, scale), hwnd_, nullptr));
        DestroyMenu(shown);
        if (chosen != 0) {
            SendMessageW(hwnd_, WM_SYSCOMMAND, chosen, 0);
        }
    }
    // The system's loop, as the window menu's Move and Size start it; posted, since it runs
    // until its Enter or Escape.
    bool StartKeyboardPlacement(bool size) override {
        return IsWindowVisible(hwnd_) && !IsZoomed(hwnd_) && !IsIconic(hwnd_) &&
               PostMessageW(hwnd_, WM_SYSCOMMAND, size ? SC_SIZE : SC_MOVE, 0);
    }
    bool Active() const override { return GetActiveWindow() == hwnd_; }
    void Raise() override {
        SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(hwnd_);
    }
    TRect FrameBounds() const override {
        RECT rc{};
        if (!shown_ && has_pending_) {
            rc = FrameRect(pending_);
        } else {
            GetWindowRect(hwnd_, &rc);
        }
        return Logical(rc);
    }
    TPoint ClientToScreen(TPoint p) const override { return Win32Widget::ClientToScreen(p); }

    // The client area in screen coordinates: a form's bounds.
    TRect Bounds() const {
        RECT rc{};
        GetClientRect(hwnd_, &rc);
        POINT o{0, 0};
        ::ClientToScreen(hwnd_, &o);
        return Logical(RECT{o.x, o.y, o.x + rc.right, o.y + rc.bottom});
    }
    TRect Logical(const RECT& rc) const {
        const double s = ScaleOf(hwnd_);
        return {ToLogical(rc.left, s), ToLogical(rc.top, s), ToLogical(rc.right, s),
                ToLogical(rc.bottom, s)};
    }
    // The window's own place came with the message: only its controls follow.
    void Rescale() override {}
    void MinMaxInfo(MINMAXINFO& info) const {
        const DWORD style = DWORD(GetWindowLongPtrW(hwnd_, GWL_STYLE));
        const DWORD ex = DWORD(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
        const double scale = ScaleOf(hwnd_);
        const TSize min{ToDevice(min_.cx, scale), ToDevice(min_.cy, scale)};
        const TSize max{ToDevice(max_.cx, scale), ToDevice(max_.cy, scale)};
        auto frame = [&](TSize s) {
            RECT rc{0, 0, s.cx, s.cy};
            AdjustWindowRectEx(&rc, style, FALSE, ex);
            return POINT{rc.right - rc.left, rc.bottom - rc.top};
        };
        if (min.cx > 0 || min.cy > 0) {
            const POINT p = frame(min);
            info.ptMinTrackSize.x = std::max<LONG>(info.ptMinTrackSize.x, min.cx > 0 ? p.x : 0);
            info.ptMinTrackSize.y = std::max<LONG>(info.ptMinTrackSize.y, min.cy > 0 ? p.y : 0);
        }
        if (frameless_) {
            info.ptMinTrackSize.x = std::max<LONG>(min.cx, 1);
            info.ptMinTrackSize.y = std::max<LONG>(min.cy, 1);
        }
        if (max.cx > 0 || max.cy > 0) {
            const POINT p = frame(max);
            if (max.cx > 0) {
                info.ptMaxTrackSize.x = p.x;
            }
            if (max.cy > 0) {
                info.ptMaxTrackSize.y = p.y;
            }
        }
        if (frameless_) {
            // A window without a frame would cover the task bar: it maximises to the work area.
            HMONITOR mon = MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST);
            MONITORINFO mi{};
            mi.cbSize = sizeof(mi);
            if (GetMonitorInfoW(mon, &mi)) {
                info.ptMaxPosition = {mi.rcWork.left - mi.rcMonitor.left,
                                      mi.rcWork.top - mi.rcMonitor.top};
                info.ptMaxSize = {mi.rcWork.right - mi.rcWork.left,
                                  mi.rcWork.bottom - mi.rcWork.top};
            }
        }
        // Maximised, a window is no larger than it may be made.
        if (max.cx > 0) {
            info.ptMaxSize.x = std::min(info.ptMaxSize.x, info.ptMaxTrackSize.x);
        }
        if (max.cy > 0) {
            info.ptMaxSize.y = std::min(info.ptMaxSize.y, info.ptMaxTrackSize.y);
        }
    }
    bool Frameless() const { return frameless_; }
    bool IsMain() const { return Application->MainForm() == &owner_; }

private:
    // The window's rectangle, frame included, in device pixels, for a client area of `r`.
    RECT FrameRect(const TRect& r) const {
        const double scale = ScaleOf(hwnd_);
        RECT rc{ToDevice(r.left, scale), ToDevice(r.top, scale), ToDevice(r.right, scale),
                ToDevice(r.bottom, scale)};
        AdjustWindowRectEx(&rc, DWORD(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                           DWORD(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)));
        return rc;
    }
    // Puts the window where the description said, with the frame it said, before it is first
    // shown; from then on each change goes to the window at once.
    void PlaceFirst() {
        if (shown_) {
            return;
        }
        shown_ = true;
        PlaceTree(hwnd_);
    }
    void PlaceNow() override {
        if (has_pending_) {
            has_pending_ = false;
            const RECT rc = FrameRect(pending_);
            SetWindowPos(hwnd_, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        }
    }
    bool Placed() const override { return shown_; }
    DWORD Style() const {
        return frameless_
                   ? (WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN)
                   : (WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN);
    }
    bool NonClientDrag(WPARAM hit) {
        if (!IsWindowVisible(hwnd_) || IsZoomed(hwnd_)) {
            return false;
        }
        POINT p{};
        GetCursorPos(&p);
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
                    if (h != me->hwnd_ && IsWindowVisible(h) && IsWindowEnabled(h)) {
                        me->disabled_.push_back(h);
                        EnableWindow(h, FALSE);
                    }
                    return TRUE;
                },
                LPARAM(this));
        } else {
            for (HWND h : disabled_) {
                if (IsWindow(h)) {
                    EnableWindow(h, TRUE);
                }
            }
            disabled_.clear();
        }
    }

    bool frameless_ = false;
    bool shown_ = false; // once shown, the window is moved as it is told
    bool has_pending_ = false;
    TRect pending_; // the client area in screen coordinates, logical, until first shown
    TSize min_, max_;
    TWindowState state_ = TWindowState::wsNormal;
    bool modal_ = false;
    bool in_loop_ = false;
    bool end_requested_ = false;
    bool dialog_shown_ = false;
    std::vector<HWND> disabled_;
};

// The window as a whole: closing, the frame's hit areas and clicks, the system's commands.
std::optional<LRESULT> FrameMessage(HWND hwnd, FormImpl* impl, TForm* form, UINT msg, WPARAM w,
                                    LPARAM l) {
    switch (msg) {
    case WM_CLOSE:
        // Closing is the form's decision: it hides the window or ends the program.
        backend::Dispatch::CloseRequested(*form);
        return 0;
    case WM_NCHITTEST: {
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
        // Without a system frame there is no menu bar and the skin draws the control box:
        // Alt+Space opens the form's window menu, the one its control box opens, and the
        // system's keyboard menu would paint the window's icon over the skin.
        if ((w & 0xFFF0) == SC_KEYMENU && impl->Frameless()) {
            if (l == ' ') {
                backend::Dispatch::Guard([&] { form->ShowWindowMenu(); });
            }
            return 0;
        }
        if ((w & 0xFFF0) == SC_MAXIMIZE && !form->Sizeable()) {
            return 0; // a window of a fixed size keeps it
        }
        if ((w & 0xFFF0) == SC_MINIMIZE && impl->IsMain()) {
            MinimiseApplication();
            return 0;
        }
        // A maximised window stays where it is, as it does with a system frame.
        if (((w & 0xFFF0) == SC_MOVE || (w & 0xFFF0) == SC_SIZE) && IsZoomed(hwnd)) {
            return 0;
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

// Painting: the frame, the background, the client area, and all of it when colours change.
std::optional<LRESULT> PaintMessage(HWND hwnd, FormImpl* impl, UINT msg, WPARAM w) {
    switch (msg) {
    case WM_NCPAINT:
        if (!HasNonClientArea(hwnd)) {
            return 0; // a frameless form
        }
        break;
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
    case WM_SYSCOLORCHANGE:
        // The system colours are resolved as each control draws: all of it is drawn again.
        RedrawWindow(hwnd, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        break;
    default:
        break;
    }
    return std::nullopt;
}

// Where the window is and how large it may be, on a monitor of any resolution.
std::optional<LRESULT> PlaceMessage(HWND hwnd, FormImpl* impl, TForm* form, UINT msg, LPARAM l) {
    switch (msg) {
    case WM_SIZE:
    case WM_MOVE:
        if (!IsIconic(hwnd)) {
            backend::Dispatch::Moved(*form, impl->Bounds());
        }
        if (msg == WM_SIZE && ControlOf(hwnd) == form) {
            backend::Dispatch::WindowStateChanged(*form);
        }
        return 0;
    case WM_GETMINMAXINFO:
        impl->MinMaxInfo(*reinterpret_cast<MINMAXINFO*>(l));
        return 0;
    case WM_DPICHANGED: {
        // Moved to a monitor of another resolution: the place the system suggests keeps the
        // window's logical size; its controls are placed and lettered for the new scale.
        const RECT* r = reinterpret_cast<const RECT*>(l);
        SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        EnumChildWindows(
            hwnd,
            [](HWND child, LPARAM) -> BOOL {
                if (WindowAccess* a = AccessOf(child)) {
                    a->Rescale();
                }
                return TRUE;
            },
            0);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    default:
        break;
    }
    return std::nullopt;
}

// Activation and the focus: the focus goes back to the control that had it.
std::optional<LRESULT> ActivationMessage(HWND hwnd, UINT msg, WPARAM w) {
    switch (msg) {
    case WM_ACTIVATE:
        // Activated again (after a modal window or a message box, from the task bar, by a
        // click): the focus goes back where it was, not to the form itself.
        if (LOWORD(w) != WA_INACTIVE && HIWORD(w) == 0 && RestoreFocus(hwnd)) {
            return 0;
        }
        break;
    case WM_SETFOCUS:
        if (RestoreFocus(hwnd)) {
            return 0;
        }
        break;
    case WM_ENABLE:
        // A message box enables its owner again as it closes, before it hides: the owner takes
        // the activation now, so that the window system's focus goes straight from the box to
        // it. Hidden with the focus, the box would leave it to the root window, where a window
        // manager takes it before the owner's own request for it comes.
        if (w && hwnd == MessageBoxOwner() && GetActiveWindow() != hwnd &&
            GetWindow(GetActiveWindow(), GW_OWNER) == hwnd) {
            SetActiveWindow(hwnd);
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace

LRESULT FormMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    auto* impl = dynamic_cast<FormImpl*>(AccessOf(hwnd));
    auto* form = impl != nullptr ? static_cast<TForm*>(&impl->Control()) : nullptr;
    if (form == nullptr) {
        return DefWindowProcW(hwnd, msg, w, l);
    }
    if (const std::optional<LRESULT> r = FrameMessage(hwnd, impl, form, msg, w, l)) {
        return *r;
    }
    if (const std::optional<LRESULT> r = PaintMessage(hwnd, impl, msg, w)) {
        return *r;
    }
    if (const std::optional<LRESULT> r = PlaceMessage(hwnd, impl, form, msg, l)) {
        return *r;
    }
    if (const std::optional<LRESULT> r = ActivationMessage(hwnd, msg, w)) {
        return *r;
    }
    LRESULT result = 0;
    if (CommonMessage(hwnd, msg, w, l, result)) {
        return result;
    }
    return DefWindowProcW(hwnd, msg, w, l);
}

void RememberFocus(HWND control) {
    HWND form = GetAncestor(control, GA_ROOT);
    if (form != nullptr && form != control && dynamic_cast<FormImpl*>(AccessOf(form)) != nullptr) {
        SetPropW(form, kFocusProperty, control);
    }
}

} // namespace forms::win32

namespace forms::backend {

std::unique_ptr<FormImpl> CreateForm(TForm& form) {
    return std::make_unique<win32::FormImpl>(form);
}

} // namespace forms::backend
