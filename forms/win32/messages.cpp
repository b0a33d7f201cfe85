// Message routing: what forms and our owner-drawn windows share (mouse, keys, focus, colours),
// the procedure of the control class, and Tab along a form's chain.
#include "forms/win32/widget.h"

#include <windowsx.h>

namespace forms::win32 {

namespace {

// Shift, Ctrl and the buttons come from the message's own MK_ flags, so they describe the moment
// of the event. A left drag with Ctrl held gives ssCtrl | ssLeft.
TShiftState MouseShift(WPARAM w) {
    TShiftState s = 0;
    if (w & MK_SHIFT) {
        s |= ssShift;
    }
    if (w & MK_CONTROL) {
        s |= ssCtrl;
    }
    // The mouse flags have no bit for Alt, so the key state is asked; a negative value means the
    // key is down.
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

// Paints a control of ours into `dc`, in its client coordinates: its parent's picture
// underneath, then the control itself.
void PaintInto(HWND hwnd, HDC dc) {
    // When no control belongs to the window, both casts below give null and just the parent's
    // picture is drawn.
    TControl* control = ControlOf(hwnd);
    PaintParentBackground(hwnd, dc);
    if (auto* custom = dynamic_cast<TCustomControl*>(control)) {
        TCanvas canvas(std::make_unique<GdiCanvas>(dc, ScaleOf(hwnd)));
        canvas.Font.Assign(custom->Font());
        canvas.Brush.Color = custom->Color();
        backend::Dispatch::Paint(*custom, canvas);
    } else if (auto* label = dynamic_cast<TLabel*>(control)) {
        PaintLabel(*label, dc, ScaleOf(hwnd));
    }
}

// A window's paint goes through a bitmap, so that nothing flickers.
void PaintControl(HWND hwnd, HDC target, const RECT& area) {
    RECT client{};
    GetClientRect(hwnd, &client);
    // A bitmap of zero width or height would come back as a one-pixel monochrome one, so an empty
    // client area still gets 1 by 1.
    const int w = std::max<int>(client.right, 1), h = std::max<int>(client.bottom, 1);
    HDC mem = CreateCompatibleDC(target);
    // Made from the target, not from `mem`: a fresh memory DC holds a monochrome bitmap, and one
    // compatible with it would lose the colours.
    HBITMAP bmp = CreateCompatibleBitmap(target, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    PaintInto(hwnd, mem);
    // The control paints itself whole, but just the invalid rectangle is copied, from the same
    // coordinates in the bitmap.
    BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, mem,
           area.left, area.top, SRCCOPY);
    // A bitmap can't be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}

// The system sends one WM_MOUSELEAVE per request and then forgets it, so this has to be asked
// again each time the mouse enters a window.
bool TrackLeave(HWND hwnd) {
    TRACKMOUSEEVENT t{};
    t.cbSize = sizeof(t);
    t.dwFlags = TME_LEAVE;
    t.hwndTrack = hwnd;
    return TrackMouseEvent(&t) != FALSE;
}

// The mouse: buttons, moves, leaving the window, the cursor over it.
bool MouseMessage(HWND hwnd, TControl* control, UINT msg, WPARAM w, LPARAM l, LRESULT& result) {
    const double scale = ScaleOf(hwnd);
    // The signed macros matter: left of or above the window the coordinates are negative. The
    // button and move cases alone use x and y; for WM_SETCURSOR `l` carries a hit-test code
    // instead.
    const int x = ToLogical(GET_X_LPARAM(l), scale), y = ToLogical(GET_Y_LPARAM(l), scale);
    // Shared by all windows that route through here: the one the mouse was last seen in, or null
    // after it left. Enter and leave events are derived from changes to it.
    static HWND hovered = nullptr;
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
        auto* wc = dynamic_cast<TWinControl*>(control);
        // The focus moves before the press is dispatched, so the Exit and Enter handlers of the
        // two controls run ahead of MouseDown.
        if (wc != nullptr && wc->TabStop() && GetFocus() != hwnd) {
            ::SetFocus(hwnd);
        }
        const TMouseButton b = (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK)
                                   ? TMouseButton::mbRight
                               : msg == WM_MBUTTONDOWN ? TMouseButton::mbMiddle
                                                       : TMouseButton::mbLeft;
        TShiftState s = MouseShift(w);
        // Windows sends the double-click message in place of the second button-down, so the
        // control gets DblClick and then still a MouseDown, marked with ssDouble.
        if (msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK) {
            backend::Dispatch::DblClick(*control);
            // The handler may have done away with the control; once the window no longer maps to
            // one, `control` must not be touched.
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
            // The window left behind may have been destroyed since, so it is looked up again
            // before it is told.
            if (hovered != nullptr && ControlOf(hovered) != nullptr) {
                backend::Dispatch::MouseLeave(*ControlOf(hovered));
            }
            // Set before MouseEnter runs: a move handled from inside that handler then doesn't
            // count as a second entry.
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
        // If a move over another window came first, that move already sent MouseLeave; the late
        // message is then ignored, so the control hears of it once.
        if (hovered == hwnd) {
            hovered = nullptr;
            backend::Dispatch::MouseLeave(*control);
        }
        result = 0;
        return true;
    case WM_SETCURSOR:
        // A parent is also asked about the cursor over its children, with the child in `w`. Those
        // cases, and the borders, are left to the default handling.
        if (LOWORD(l) == HTCLIENT && HWND(w) == hwnd) {
            ::SetCursor(LoadCursorW(nullptr, CursorName(control->Cursor())));
            result = TRUE;
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Keys and the characters they type.
bool KeyMessage(HWND hwnd, TControl* control, UINT msg, WPARAM w, LPARAM l, LRESULT& result) {
    switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (auto* wc = dynamic_cast<TWinControl*>(control)) {
            // KeyDown can run code that destroys the window or its control, hence the checks
            // below, which must come before `control` is used again.
            backend::Dispatch::KeyDown(*wc, int(w), KeyShift());
            // Keys a control leaves go on to its parent (Escape to the form, say).
            if (IsWindow(hwnd) && ControlOf(hwnd) == control && control->Parent() != nullptr &&
                msg == WM_KEYDOWN) {
                SendMessageW(GetParent(hwnd), msg, w, l);
            }
        }
        // Reported as unhandled so that DefWindowProcW still sees it; without that, Alt+F4 and the
        // menu keys would stop working.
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
        // Tab arrives as character 9, the same value as VK_TAB, and is not passed on as typed
        // text.
        if (auto* wc = dynamic_cast<TWinControl*>(control); wc != nullptr && w != VK_TAB) {
            backend::Dispatch::KeyPress(*wc, char32_t(w));
        }
        result = 0;
        return true;
    default:
        return false;
    }
}

// The focus coming and going.
bool FocusMessage(HWND hwnd, TControl* control, UINT msg, LRESULT& result) {
    switch (msg) {
    case WM_SETFOCUS:
        // Recorded before Enter runs: if that handler moves the focus on, the nested WM_SETFOCUS
        // records the newer window last, and it stays.
        RememberFocus(hwnd);
        if (auto* wc = dynamic_cast<TWinControl*>(control)) {
            backend::Dispatch::Enter(*wc);
        }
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
    default:
        return false;
    }
}

// What a child window tells its parent: an edit's change, and the colours it asks for.
bool ChildMessage(UINT msg, WPARAM w, LPARAM l, LRESULT& result) {
    switch (msg) {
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
        // Here `w` is the child's DC and `l` its window. Read-only and disabled edits ask through
        // WM_CTLCOLORSTATIC, so both messages are answered alike.
        if (auto* child = AccessOf(HWND(l))) {
            SetTextColor(HDC(w), child->TextColor());
            LOGBRUSH lb{};
            // The returned brush fills the area around the text, while the background colour fills
            // behind the letters. Reading the colour out of the brush keeps the two the same. The
            // brush stays the child's; the system doesn't delete it.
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

} // namespace

// Returns true when the message is dealt with and `result` is the answer; on false the caller goes
// on to its default handling. Windows without a control are left alone. Accessibility is asked
// first, then the groups in turn until one takes the message.
bool CommonMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result) {
    TControl* control = ControlOf(hwnd);
    if (control == nullptr) {
        return false;
    }
    if (AccessibilityMessage(hwnd, msg, w, l, result)) {
        return true;
    }
    return MouseMessage(hwnd, control, msg, w, l, result) ||
           KeyMessage(hwnd, control, msg, w, l, result) ||
           FocusMessage(hwnd, control, msg, result) || ChildMessage(msg, w, l, result);
}

LRESULT ControlMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_NCHITTEST:
        // Where the control would move or resize the window, the form's hit test says so.
        if (TControl* c = ControlOf(hwnd)) {
            // The hit test comes in screen pixels, while HitArea is asked in logical client units,
            // so the point is converted twice.
            POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
            ::ScreenToClient(hwnd, &p);
            const double scale = ScaleOf(hwnd);
            if (c->HitArea(ToLogical(p.x, scale), ToLogical(p.y, scale)) != THitArea::haClient) {
                // Makes the system try the window underneath, which is how the form gets the
                // question.
                return HTTRANSPARENT;
            }
        }
        break;
    case WM_ERASEBKGND:
        // Claims the background is erased: PaintControl covers it from the bitmap, and a separate
        // erase would show as flicker.
        return 1;
    case WM_NCPAINT:
        if (!HasNonClientArea(hwnd)) {
            return 0;
        }
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintControl(hwnd, dc, ps.rcPaint);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT: {
        // Printed into a bitmap already (a child's paint, a picture of the window): straight
        // into it, within the client area.
        RECT client{};
        GetClientRect(hwnd, &client);
        const HDC dc = HDC(w);
        // The DC belongs to the sender, so the clipping set here is undone before returning.
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, 0, 0, client.right, client.bottom);
        PaintInto(hwnd, dc);
        RestoreDC(dc, saved);
        return 0;
    }
    case WM_GETDLGCODE:
        // Arrows and characters are claimed for the control. DLGC_HASSETSEL is absent, so
        // HandleTab sends these windows no EM_SETSEL.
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

// Returns true when the key is used up and the message should go no further. Tab on a window
// without a control or form is left to others.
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
    // Removed before any index is taken, so one step always lands on a control that can take the
    // focus.
    std::erase_if(chain, [](TWinControl* w) { return !w->CanFocus(); });
    if (chain.empty()) {
        return true;
    }
    const bool back = GetKeyState(VK_SHIFT) < 0;
    // The size itself, which is no valid index, stands for "none of them has the focus"; Tab then
    // starts at the first and Shift+Tab at the last.
    std::size_t at = chain.size();
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (chain[i]->Focused()) {
            at = i;
        }
    }
    std::size_t next = 0;
    if (at == chain.size()) {
        next = back ? chain.size() - 1 : 0;
    } else {
        // Wraps at both ends. With three controls, forward from 2 gives 3 % 3 = 0, and back from 0
        // gives (0 + 3 - 1) % 3 = 2; adding the size first keeps the unsigned index from going
        // below zero.
        next = back ? (at + chain.size() - 1) % chain.size() : (at + 1) % chain.size();
    }
    backend::Dispatch::Guard([&] { chain[next]->SetFocus(); });
    // Come in by the keyboard, a field has its whole text selected, as the dialog manager does
    // for every control that takes a selection: what is typed then replaces the text.
    HWND focus = GetFocus();
    // The focus is asked for afresh, since a handler run by SetFocus may have sent it elsewhere.
    // The range 0 to -1 selects everything.
    if (focus != nullptr && (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) {
        SendMessageW(focus, EM_SETSEL, 0, -1);
    }
    return true;
}

} // namespace forms::win32
