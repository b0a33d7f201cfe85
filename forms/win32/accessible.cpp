// What a screen reader reads of our windows through Microsoft Active Accessibility: every window
// of ours answers WM_GETOBJECT with an IAccessible that asks its control (role, name,
// description, state, the press action) and presents the control's parts without a window
// (title-bar buttons) as simple elements, numbered before the child windows.
#include "forms/win32/accessible.h"

#include "forms/win32/widget.h"

#include <oleacc.h>
#include <vector>

namespace forms::win32 {

namespace {

// The interface's identity from its declaration: the import library's IID_IAccessible is the
// address of a thunk when linked statically.
const IID& kIAccessible = __uuidof(IAccessible);
const IID& kIDispatch = __uuidof(IDispatch);

// The default action's name, as the system's own buttons give it.
const wchar_t* const kPress = L"Press";

// Active Accessibility and COM are loaded when a screen reader first asks: most runs have none,
// and loading them is a good part of a start-up.
struct Api {
    // decltype takes only the function's type, so these fields create no import of the libraries;
    // the addresses are looked up by Oleacc.
    decltype(&LresultFromObject) lresultFromObject = nullptr;
    decltype(&AccessibleObjectFromWindow) objectFromWindow = nullptr;
    decltype(&SysAllocStringLen) allocString = nullptr;
    // True only when all the entry points were found and COM was initialized. The helpers below
    // call the pointers without a null test, so no Accessible may be made before this has been
    // checked.
    bool ready = false;
};

// The first call does the loading and the static keeps its outcome, a failure included, so a
// failed load is not tried again. COM is initialized for the thread that makes that first call.
const Api& Oleacc() {
    static const Api api = [] {
        Api a;
        // Used once, so it is not kept in Api. The && chain below reaches it only after every
        // other entry was found. SUCCEEDED also accepts S_FALSE, the answer when this thread
        // already has such an apartment; a thread set up for the other threading model makes it
        // fail and leaves ready false.
        const auto initialize = Entry<decltype(&CoInitializeEx)>(L"ole32.dll", "CoInitializeEx");
        a.lresultFromObject =
            Entry<decltype(&LresultFromObject)>(L"oleacc.dll", "LresultFromObject");
        a.objectFromWindow = Entry<decltype(&AccessibleObjectFromWindow)>(
            L"oleacc.dll", "AccessibleObjectFromWindow");
        a.allocString = Entry<decltype(&SysAllocStringLen)>(L"oleaut32.dll", "SysAllocStringLen");
        // Screen readers call our objects through COM, into this thread's loop.
        a.ready = initialize != nullptr && a.lresultFromObject != nullptr &&
                  a.objectFromWindow != nullptr && a.allocString != nullptr &&
                  SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED));
        return a;
    }();
    return api;
}

// On success the caller owns the reference placed in `out` and must release it or pass it on. The
// cast is there because object ids such as OBJID_CLIENT are negative LONGs, while the function
// takes a DWORD.
HRESULT ObjectFromWindow(HWND hwnd, LONG object, const IID& iid, void** out) {
    return Oleacc().objectFromWindow(hwnd, DWORD(object), iid, out);
}

LONG ToRole(TAccessibleRole role) {
    switch (role) {
    case TAccessibleRole::arPane:
        return ROLE_SYSTEM_PANE;
    case TAccessibleRole::arPushButton:
        return ROLE_SYSTEM_PUSHBUTTON;
    case TAccessibleRole::arStaticText:
    case TAccessibleRole::arLabel:
        return ROLE_SYSTEM_STATICTEXT;
    case TAccessibleRole::arGraphic:
        return ROLE_SYSTEM_GRAPHIC;
    case TAccessibleRole::arFrame:
        return ROLE_SYSTEM_WINDOW;
    case TAccessibleRole::arDialog:
        return ROLE_SYSTEM_DIALOG;
    case TAccessibleRole::arEditableText:
        return ROLE_SYSTEM_TEXT;
    // Leaves the switch for the return below, which also serves any value that has no case here.
    case TAccessibleRole::arClient:
        break;
    }
    return ROLE_SYSTEM_CLIENT;
}

// MSAA has no modal state: a dialog's role says it.
LONG ToState(unsigned flags) {
    // The flags are independent and add up: focusable and focused together give 0x100000 | 0x4 =
    // 0x100004. A flag without a test below is dropped.
    LONG s = 0;
    if (flags & asFocusable) {
        s |= STATE_SYSTEM_FOCUSABLE;
    }
    if (flags & asFocused) {
        s |= STATE_SYSTEM_FOCUSED;
    }
    if (flags & asDefault) {
        s |= STATE_SYSTEM_DEFAULT;
    }
    if (flags & asPressed) {
        s |= STATE_SYSTEM_PRESSED;
    }
    if (flags & asUnavailable) {
        s |= STATE_SYSTEM_UNAVAILABLE;
    }
    if (flags & asInvisible) {
        s |= STATE_SYSTEM_INVISIBLE;
    }
    return s;
}

// The length is passed along, so the view needs no terminating zero. An empty view still yields a
// BSTR, not null, which get_accValue relies on. The string belongs to whoever receives it from the
// interface method.
BSTR ToBstr(std::wstring_view w) {
    return Oleacc().allocString(w.data(), UINT(w.size()));
}

// A temporary from Widen lives until the end of the whole expression, long enough for its
// characters to be copied. Keeping the view in a variable first would leave it dangling.
BSTR ToBstr(const std::string& s) {
    return ToBstr(std::wstring_view(Widen(s)));
}

// An answer in a BSTR: S_FALSE and null when there is nothing to say.
HRESULT Text(const std::string& s, BSTR* out) {
    // Tested here so that methods such as get_accName can hand on their pointer unchecked.
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = s.empty() ? nullptr : ToBstr(s);
    return s.empty() ? S_FALSE : S_OK;
}

// VT_I4 is the form in which child ids, roles and states travel, and the only one that Resolve
// accepts.
VARIANT Integer(LONG v) {
    VARIANT r{};
    r.vt = VT_I4;
    r.lVal = v;
    return r;
}

// Keeps just the window handle and looks the control up again on each call, because a screen
// reader may hold the object longer than the control exists; a missing control is answered with an
// error or with nothing. A child id usually goes through Resolve, and the answer then comes from
// the control, from one of its parts, or through OfChild from the child window's own object.
class Accessible final : public IAccessible {
public:
    explicit Accessible(HWND hwnd) : hwnd_(hwnd) {}
    Accessible(const Accessible&) = delete;
    Accessible& operator=(const Accessible&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        // IAccessible derives from IDispatch and that from IUnknown in a single line, so one
        // pointer serves all three identities.
        if (iid == __uuidof(IUnknown) || iid == kIDispatch || iid == kIAccessible) {
            *out = static_cast<IAccessible*>(this);
            // The pointer handed out carries a reference of its own, which the receiver releases.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // A plain count, with no interlocked step: it depends on the calls arriving on the window's
    // own thread, as the apartment chosen in Oleacc arranges.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is copied first, because refs_ no longer exists once the object has deleted
        // itself.
        const ULONG n = --refs_;
        if (n == 0) {
            delete this;
        }
        return n;
    }

    // IDispatch: screen readers call the interface's methods directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        if (n != nullptr) {
            *n = 0;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        // Without its control the object reports failure here instead of describing a window that
        // is no longer ours.
        if (Control() == nullptr) {
            return E_FAIL;
        }
        // The window object the system makes for our window: its parent is ours.
        return ObjectFromWindow(hwnd_, OBJID_WINDOW, kIDispatch, reinterpret_cast<void**>(out));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        // Has to add up the same two groups that Resolve numbers, or a client counting from 1 to
        // this total would meet ids that stand for nothing.
        const TControl* c = Control();
        *out = c != nullptr ? long(c->AccessiblePartCount() + ChildWindows().size()) : 0;
        return c != nullptr ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT id, IDispatch** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        const Target t = Resolve(id);
        if (t.kind == Target::Window) {
            return ObjectFromWindow(t.window, OBJID_CLIENT, kIDispatch,
                                    reinterpret_cast<void**>(out));
        }
        // S_FALSE with a null pointer tells the client that the part exists but has no object of
        // its own, so it goes on asking this one with the part's id. ChildVariant relies on the
        // same distinction.
        return t.kind == Target::Part ? S_FALSE : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT id, BSTR* out) override {
        const Target t = Resolve(id);
        switch (t.kind) {
        case Target::Self:
            return Text(t.control->SpokenName(), out);
        case Target::Part:
            return Text(t.control->AccessiblePart(t.part).name, out);
        case Target::Window:
            return OfChild(t,
                           [&](IAccessible& a, VARIANT self) { return a.get_accName(self, out); });
        default:
            return E_INVALIDARG;
        }
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT id, BSTR* out) override {
        const Target t = Resolve(id);
        if (out == nullptr) {
            return E_POINTER;
        }
        if (t.kind == Target::Self && dynamic_cast<const TEdit*>(t.control) != nullptr) {
            *out = ToBstr(t.control->GetText()); // an empty field's value is the empty text
            return S_OK;
        }
        if (t.kind == Target::Window) {
            return OfChild(t,
                           [&](IAccessible& a, VARIANT self) { return a.get_accValue(self, out); });
        }
        // A part, or a control that is not an edit, has no value and gets S_FALSE with null; only
        // an id that stands for nothing is an error.
        return t.kind == Target::None ? E_INVALIDARG : Text({}, out);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT id, BSTR* out) override {
        const Target t = Resolve(id);
        switch (t.kind) {
        case Target::Self:
            return Text(t.control->AccessibleDescription(), out);
        case Target::Part:
            return Text(t.control->AccessiblePart(t.part).description, out);
        case Target::Window:
            return OfChild(
                t, [&](IAccessible& a, VARIANT self) { return a.get_accDescription(self, out); });
        default:
            return E_INVALIDARG;
        }
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT id, VARIANT* out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        const Target t = Resolve(id);
        switch (t.kind) {
        case Target::Self:
            *out = Integer(ToRole(t.control->AccessibleRole()));
            return S_OK;
        case Target::Part:
            *out = Integer(ToRole(t.control->AccessiblePart(t.part).role));
            return S_OK;
        case Target::Window:
            return OfChild(t,
                           [&](IAccessible& a, VARIANT self) { return a.get_accRole(self, out); });
        default:
            return E_INVALIDARG;
        }
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT id, VARIANT* out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        const Target t = Resolve(id);
        switch (t.kind) {
        case Target::Self: {
            LONG s = ToState(t.control->AccessibleState());
            // IsWindowVisible takes the parent windows into account too, so a control inside a
            // hidden parent is reported invisible even if its own flags do not say so.
            if (!IsWindowVisible(hwnd_)) {
                s |= STATE_SYSTEM_INVISIBLE;
            }
            *out = Integer(s);
            return S_OK;
        }
        case Target::Part:
            *out = Integer(ToState(t.control->AccessiblePart(t.part).state));
            return S_OK;
        case Target::Window:
            return OfChild(t,
                           [&](IAccessible& a, VARIANT self) { return a.get_accState(self, out); });
        default:
            return E_INVALIDARG;
        }
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT id, BSTR* out) override {
        // No help text exists, but the id is still resolved so that an unknown one is told apart
        // from an element with nothing to say.
        return Resolve(id).kind == Target::None ? E_INVALIDARG : Text({}, out);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (file != nullptr) {
            *file = nullptr;
        }
        if (topic != nullptr) {
            *topic = 0;
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT id, BSTR* out) override {
        return Resolve(id).kind == Target::None ? E_INVALIDARG : Text({}, out);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = VARIANT{};
        // GetFocus sees only the calling thread's windows. It returns null while another thread's
        // window has the keyboard, and the answer is then S_FALSE.
        HWND focus = GetFocus();
        if (focus == nullptr || Control() == nullptr) {
            return S_FALSE;
        }
        if (focus == hwnd_) {
            *out = Integer(CHILDID_SELF);
            return S_OK;
        }
        const std::vector<HWND> children = ChildWindows();
        for (HWND child : children) {
            // IsChild looks down to any depth. With an edit inside a panel inside a form, the form
            // answers with the panel, and the client asks the panel in turn.
            if (child == focus || IsChild(child, focus)) {
                IDispatch* d = nullptr;
                if (SUCCEEDED(ObjectFromWindow(child, OBJID_CLIENT, kIDispatch,
                                               reinterpret_cast<void**>(&d)))) {
                    // The reference obtained above passes to the caller inside the VARIANT, so it
                    // is not released here.
                    out->vt = VT_DISPATCH;
                    out->pdispVal = d;
                    return S_OK;
                }
            }
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
        if (out != nullptr) {
            *out = VARIANT{};
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT id, BSTR* out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        const Target t = Resolve(id);
        switch (t.kind) {
        // The action is named under the same condition by which accDoDefaultAction accepts it; the
        // two must change together, or a client would be offered an action that is refused.
        case Target::Self:
            *out = t.control->Pressable() ? ToBstr(std::wstring_view(kPress)) : nullptr;
            return *out != nullptr ? S_OK : S_FALSE;
        case Target::Part:
            *out = t.control->AccessiblePart(t.part).pressable ? ToBstr(std::wstring_view(kPress))
                                                               : nullptr;
            return *out != nullptr ? S_OK : S_FALSE;
        case Target::Window:
            return OfChild(
                t, [&](IAccessible& a, VARIANT self) { return a.get_accDefaultAction(self, out); });
        default:
            return E_INVALIDARG;
        }
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT id) override {
        const Target t = Resolve(id);
        if (t.kind == Target::Window) {
            return OfChild(t,
                           [&](IAccessible& a, VARIANT self) { return a.accSelect(flags, self); });
        }
        // Target holds a const pointer, but taking the focus changes the control. For an
        // unresolved id the pointer is null, and dynamic_cast passes null through.
        auto* w = dynamic_cast<TWinControl*>(const_cast<TControl*>(t.control));
        // Taking the focus is the one selection supported, and only for a control that is a
        // TWinControl. When the flag comes along with others, the others are ignored.
        if (t.kind != Target::Self || w == nullptr || !(flags & SELFLAG_TAKEFOCUS)) {
            return t.kind == Target::None ? E_INVALIDARG : DISP_E_MEMBERNOTFOUND;
        }
        backend::Dispatch::Guard([w] {
            if (w->CanFocus()) {
                w->SetFocus();
            }
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT id) override {
        if (x == nullptr || y == nullptr || w == nullptr || h == nullptr) {
            return E_POINTER;
        }
        const Target t = Resolve(id);
        RECT r{};
        switch (t.kind) {
        case Target::Self:
            // GetWindowRect already answers in screen coordinates, so only parts need converting.
            GetWindowRect(hwnd_, &r);
            break;
        case Target::Window:
            GetWindowRect(t.window, &r);
            break;
        case Target::Part: {
            // Parts are placed in logical pixels; the screen reader reads the monitor's.
            const TRect b = t.control->AccessiblePart(t.part).bounds;
            const double s = ScaleOf(hwnd_);
            POINT p{ToDevice(b.left, s), ToDevice(b.top, s)};
            ::ClientToScreen(hwnd_, &p);
            // The size is the difference of two converted edges, not a converted width: parts that
            // share a logical edge then share the device edge too, with no gap or overlap from
            // rounding.
            r = {p.x, p.y, p.x + ToDevice(b.right, s) - ToDevice(b.left, s),
                 p.y + ToDevice(b.bottom, s) - ToDevice(b.top, s)};
            break;
        }
        default:
            return E_INVALIDARG;
        }
        *x = r.left;
        *y = r.top;
        *w = r.right - r.left;
        *h = r.bottom - r.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long dir, VARIANT start, VARIANT* out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = VARIANT{};
        const TControl* c = Control();
        if (c == nullptr || start.vt != VT_I4) {
            return E_INVALIDARG;
        }
        const long count = long(c->AccessiblePartCount() + ChildWindows().size());
        long to = 0;
        // From the control itself only the first and last child can be reached. Any other
        // direction leaves 0, which the range test below turns into S_FALSE.
        if (start.lVal == CHILDID_SELF) {
            to = dir == NAVDIR_FIRSTCHILD ? 1 : dir == NAVDIR_LASTCHILD ? count : 0;
        } else if (dir == NAVDIR_NEXT || dir == NAVDIR_DOWN || dir == NAVDIR_RIGHT) {
            // Moves follow the child numbering, not the places on screen: down and right mean the
            // next id, up and left the previous one.
            to = start.lVal + 1;
        } else if (dir == NAVDIR_PREVIOUS || dir == NAVDIR_UP || dir == NAVDIR_LEFT) {
            to = start.lVal - 1;
        }
        // With two parts and one child window the count is 3, so next from 2 gives 3 and next from
        // 3 gives S_FALSE. With no children, the first child, 1, is already beyond the count of 0.
        if (to < 1 || to > count) {
            return S_FALSE;
        }
        return ChildVariant(to, out);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = VARIANT{};
        const TControl* c = Control();
        RECT r{};
        GetWindowRect(hwnd_, &r);
        // The right and bottom edges are outside, as in TRect::Contains, so adjoining elements
        // never both claim a point.
        if (c == nullptr || x < r.left || x >= r.right || y < r.top || y >= r.bottom) {
            return S_FALSE;
        }
        POINT p{x, y};
        ::ScreenToClient(hwnd_, &p);
        const double s = ScaleOf(hwnd_);
        // Part bounds are in logical pixels relative to the client area, so the screen point goes
        // through both conversions before it is compared.
        const TPoint logical{ToLogical(int(p.x), s), ToLogical(int(p.y), s)};
        const int parts = c->AccessiblePartCount();
        // Parts are tried before child windows, and the lowest index wins where two overlap.
        for (int i = 0; i < parts; ++i) {
            if (c->AccessiblePart(i).bounds.Contains(logical)) {
                *out = Integer(i + 1);
                return S_OK;
            }
        }
        const std::vector<HWND> children = ChildWindows();
        for (std::size_t i = 0; i < children.size(); ++i) {
            RECT cr{};
            GetWindowRect(children[i], &cr);
            // Uses the original x and y, since the child's rectangle is in screen coordinates as
            // well.
            if (x >= cr.left && x < cr.right && y >= cr.top && y < cr.bottom) {
                // Child windows are numbered after the parts: with two parts, the window at index
                // 0 has the id 3.
                return ChildVariant(long(parts + i + 1), out);
            }
        }
        *out = Integer(CHILDID_SELF);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT id) override {
        const Target t = Resolve(id);
        switch (t.kind) {
        case Target::Self:
            if (!t.control->Pressable()) {
                return DISP_E_MEMBERNOTFOUND;
            }
            // Posted rather than run here, so the screen reader's call returns before the press is
            // handled; a handler that runs a nested loop would otherwise hold the caller until it
            // ended. S_OK therefore means only that the press was asked for. The -1 stands for the
            // control itself.
            PostPress(hwnd_, -1);
            return S_OK;
        case Target::Part:
            if (!t.control->AccessiblePart(t.part).pressable) {
                return DISP_E_MEMBERNOTFOUND;
            }
            PostPress(hwnd_, t.part);
            return S_OK;
        case Target::Window:
            return OfChild(t,
                           [](IAccessible& a, VARIANT self) { return a.accDoDefaultAction(self); });
        default:
            return E_INVALIDARG;
        }
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT id, BSTR value) override {
        const Target t = Resolve(id);
        auto* edit = dynamic_cast<TEdit*>(const_cast<TControl*>(t.control));
        // For an unresolved id the control may be null, so edit is null too and the kind decides
        // between the two errors.
        if (t.kind != Target::Self || edit == nullptr || edit->ReadOnly()) {
            return t.kind == Target::None ? E_INVALIDARG : E_NOTIMPL;
        }
        // A null BSTR counts as the empty text. The view is built from the pointer alone, so it
        // ends at the first zero character.
        const std::string text = Narrow(value != nullptr ? std::wstring_view(value) : L"");
        backend::Dispatch::Guard([&] { edit->SetText(text); });
        return S_OK;
    }

private:
    // What a child id stands for: the control itself, one of its parts, or a child window.
    struct Target {
        enum Kind { None, Self, Part, Window } kind = None;
        const TControl* control = nullptr;
        // Counted from 0, one less than the child id; it stays -1 unless the kind is Part.
        int part = -1;
        HWND window = nullptr;
    };

    TControl* Control() const { return ControlOf(hwnd_); }

    // Lists the windows in the order of the parent's controls, which fixes their child ids. The
    // list is built anew on each call, so showing, hiding or adding a control can shift the ids
    // that follow it.
    std::vector<HWND> ChildWindows() const {
        std::vector<HWND> out;
        auto* w = dynamic_cast<TWinControl*>(Control());
        if (w == nullptr) {
            return out;
        }
        for (int i = 0; i < w->ControlCount(); ++i) {
            HWND h = WindowOf(w->Controls(i)->Impl());
            // Passes over controls without a window, windows whose parent is a different one, and
            // hidden windows.
            if (h != nullptr && GetParent(h) == hwnd_ && IsWindowVisible(h)) {
                out.push_back(h);
            }
        }
        return out;
    }

    // Turns a child id into its target. With three parts and two child windows, 0 is the control,
    // 1 to 3 are parts 0 to 2, 4 and 5 are windows 0 and 1, and 6 is nothing. get_accChildCount,
    // accNavigate, accHitTest and NotifyAccessible all count in this way.
    Target Resolve(const VARIANT& id) const {
        Target t;
        t.control = Control();
        if (t.control == nullptr || id.vt != VT_I4) {
            // An empty Target also drops the control pointer, so None never carries a control.
            return {};
        }
        if (id.lVal == CHILDID_SELF) {
            t.kind = Target::Self;
            return t;
        }
        const int parts = t.control->AccessiblePartCount();
        if (id.lVal >= 1 && id.lVal <= parts) {
            t.kind = Target::Part;
            t.part = int(id.lVal) - 1;
            return t;
        }
        const std::vector<HWND> children = ChildWindows();
        // Negative for ids below zero, which the test below rejects. In the example above, id 4
        // gives 4 - 3 - 1 = 0, the first window.
        const long i = id.lVal - parts - 1;
        if (i >= 0 && i < long(children.size())) {
            t.kind = Target::Window;
            t.window = children[std::size_t(i)];
            return t;
        }
        return {};
    }

    // A child window answers for itself.
    template <class F> static HRESULT OfChild(const Target& t, F&& f) {
        IAccessible* child = nullptr;
        HRESULT hr = ObjectFromWindow(t.window, OBJID_CLIENT, kIAccessible,
                                      reinterpret_cast<void**>(&child));
        if (FAILED(hr) || child == nullptr) {
            // Success with a null object is turned into a failure, so a caller never takes an
            // unset result for an answer.
            return FAILED(hr) ? hr : E_FAIL;
        }
        // The id that led here is the parent's numbering; to its own object the child is
        // CHILDID_SELF.
        hr = f(*child, Integer(CHILDID_SELF));
        child->Release();
        return hr;
    }

    HRESULT ChildVariant(long id, VARIANT* out) const {
        IDispatch* d = nullptr;
        VARIANT v = Integer(id);
        // Only a child window gives S_OK with an object. A part, or a window whose object cannot
        // be had, is returned as its number. The cast is needed because the interface method is
        // not const, though it changes nothing here.
        if (const_cast<Accessible*>(this)->get_accChild(v, &d) == S_OK && d != nullptr) {
            out->vt = VT_DISPATCH;
            out->pdispVal = d;
        } else {
            *out = Integer(id);
        }
        return S_OK;
    }

    HWND hwnd_;
    // Starts at the creator's own reference, which AccessibilityMessage gives up once the object
    // has been handed over.
    ULONG refs_ = 1;
};

// Registered once by name, which gives a number that does not clash with other registered
// messages. It is 0 if the registration failed.
UINT PressMessage() {
    static const UINT message = RegisterWindowMessageW(L"FormsAccessiblePress");
    return message;
}

} // namespace

void PostPress(HWND hwnd, int part) {
    // The part travels in LPARAM, which is signed, so -1 comes back unchanged when
    // AccessibilityMessage casts it to int.
    PostMessageW(hwnd, PressMessage(), 0, LPARAM(part));
}

// Returns true when the message is dealt with and `result` is set; on false `result` is untouched
// and the message is still the caller's to handle.
bool AccessibilityMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result) {
    if (msg == WM_GETOBJECT) {
        // The object id is a 32-bit value in a possibly wider LPARAM, so it is cut to 32 bits
        // before the signed comparison: 0xFFFFFFFC is -4, OBJID_CLIENT, however the upper half was
        // filled. Requests for other objects are left to the system.
        if (LONG(DWORD(l)) != OBJID_CLIENT || ControlOf(hwnd) == nullptr) {
            return false;
        }
        if (!Oleacc().ready) {
            return false;
        }
        auto* a = new Accessible(hwnd);
        result = Oleacc().lresultFromObject(kIAccessible, w, a);
        // LresultFromObject holds a reference of its own for the client, so this drops only the
        // creator's. If the call failed, this was the last one and the object is deleted.
        a->Release();
        return true;
    }
    // Without the test for 0, a failed registration would make every WM_NULL count as a press.
    if (msg == PressMessage() && msg != 0) {
        // The press was posted, so the control may have gone by the time it arrives; the message
        // is then used up with no effect.
        if (TControl* c = ControlOf(hwnd)) {
            backend::Dispatch::AccessiblePress(*c, int(l));
        }
        result = 0;
        return true;
    }
    return false;
}

void NotifyAccessible(HWND hwnd, TAccessibleEvent event, int part) {
    const DWORD e = event == TAccessibleEvent::aeNameChanged ? EVENT_OBJECT_NAMECHANGE
                    : event == TAccessibleEvent::aeDescriptionChanged
                        ? EVENT_OBJECT_DESCRIPTIONCHANGE
                        : EVENT_OBJECT_STATECHANGE;
    // Uses the child ids of Resolve: part 0 is announced as 1, and a negative part as the control
    // itself.
    NotifyWinEvent(e, hwnd, OBJID_CLIENT, part < 0 ? CHILDID_SELF : LONG(part + 1));
}

void NotifyDialog(HWND hwnd, bool start) {
    NotifyWinEvent(start ? EVENT_SYSTEM_DIALOGSTART : EVENT_SYSTEM_DIALOGEND, hwnd, OBJID_WINDOW,
                   CHILDID_SELF);
}

} // namespace forms::win32
