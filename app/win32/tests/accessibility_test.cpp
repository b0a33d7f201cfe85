// The real depositor-check.exe read from another process through Microsoft Active Accessibility,
// as a screen reader reads it (AccessibleObjectFromWindow, accName, accRole, accState ...): the
// tree of both windows, and the whole job done through accessibility alone: the field's value
// set, the button pressed by its default action, the result read and its window closed, the error
// report read, maximise and restore, and the program closed by its close button's action.
#include "app/win32/tests/programs.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <oleacc.h>
#include <string>
#include <vector>

using namespace wintest;

namespace {

// From the declaration: the import library's IID_IAccessible is a thunk when linked statically.
const IID& kIAccessible = __uuidof(IAccessible);

const char* const kCaption = "رقم کنترلي شناسه واريز کننده";
const char* const kLabel = "شناسه واريز کننده";
const char* const kButton = "رقم کنترلي";
const char* const kOk = "تائيد";
const char* const kMaximise = "بزرگ کردن";
const char* const kRestore = "بازگرداني";

using Acc = std::shared_ptr<IAccessible>;

Acc Own(IAccessible* a) {
    return Acc(a, [](IAccessible* p) {
        if (p != nullptr) {
            p->Release();
        }
    });
}

VARIANT Id(LONG id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

std::string Take(BSTR b) {
    std::string s = b != nullptr ? forms::win32::Narrow(std::wstring_view(b, SysStringLen(b))) : "";
    SysFreeString(b);
    return s;
}

// An object of the tree as a client sees it: an interface and a child id in it.
struct Node {
    Acc acc;
    LONG id = CHILDID_SELF;

    std::string Name() const {
        BSTR b = nullptr;
        acc->get_accName(Id(id), &b);
        return Take(b);
    }
    std::string Description() const {
        BSTR b = nullptr;
        acc->get_accDescription(Id(id), &b);
        return Take(b);
    }
    std::string Value() const {
        BSTR b = nullptr;
        acc->get_accValue(Id(id), &b);
        return Take(b);
    }
    std::string DefaultAction() const {
        BSTR b = nullptr;
        acc->get_accDefaultAction(Id(id), &b);
        return Take(b);
    }
    LONG Role() const {
        VARIANT v;
        VariantInit(&v);
        acc->get_accRole(Id(id), &v);
        return v.vt == VT_I4 ? v.lVal : -1;
    }
    LONG State() const {
        VARIANT v;
        VariantInit(&v);
        acc->get_accState(Id(id), &v);
        return v.vt == VT_I4 ? v.lVal : 0;
    }
    HRESULT Press() const { return acc->accDoDefaultAction(Id(id)); }

    std::vector<Node> Children() const {
        std::vector<Node> out;
        long count = 0;
        if (id != CHILDID_SELF || FAILED(acc->get_accChildCount(&count)) || count <= 0) {
            return out;
        }
        std::vector<VARIANT> kids(static_cast<std::size_t>(count));
        LONG got = 0;
        if (FAILED(AccessibleChildren(acc.get(), 0, count, kids.data(), &got))) {
            return out;
        }
        for (LONG i = 0; i < got; ++i) {
            VARIANT& k = kids[std::size_t(i)];
            if (k.vt == VT_DISPATCH && k.pdispVal != nullptr) {
                IAccessible* child = nullptr;
                k.pdispVal->QueryInterface(kIAccessible, reinterpret_cast<void**>(&child));
                if (child != nullptr) {
                    out.push_back({Own(child), CHILDID_SELF});
                }
            } else if (k.vt == VT_I4) {
                out.push_back({acc, k.lVal});
            }
            VariantClear(&k);
        }
        return out;
    }
};

void Collect(const Node& n, std::vector<Node>& out) {
    for (const Node& c : n.Children()) {
        out.push_back(c);
        Collect(c, out);
    }
}

std::vector<Node> Descendants(const Node& n) {
    std::vector<Node> out;
    Collect(n, out);
    return out;
}

const Node* Find(const std::vector<Node>& nodes, LONG role, const std::string& name) {
    for (const Node& n : nodes) {
        if (n.Role() == role && n.Name() == name) {
            return &n;
        }
    }
    return nullptr;
}

Node OfWindow(HWND hwnd) {
    IAccessible* a = nullptr;
    const HRESULT hr = AccessibleObjectFromWindow(hwnd, DWORD(OBJID_CLIENT), kIAccessible,
                                                  reinterpret_cast<void**>(&a));
    EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    return {Own(a), CHILDID_SELF};
}

// Polls a condition while this thread's messages (COM's among them) are handled; false after
// a bound.
bool Await(const std::function<bool()>& done) {
    const ULONGLONG deadline = GetTickCount64() + 15000;
    while (!done()) {
        if (GetTickCount64() > deadline) {
            return false;
        }
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
}

// Visible top-level windows of the program's class other than `except`.
HWND OtherWindow(const Program& p, const std::string& cls, HWND except) {
    for (HWND w : VisibleWindows(p.ThreadId())) {
        if (w != except && ClassOf(w) == cls) {
            return w;
        }
    }
    return nullptr;
}

class ScreenReader : public testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ASSERT_FALSE(g_program.empty());
        program = std::make_unique<Program>(g_program);
        ASSERT_TRUE(program->Started());
        main = program->WaitForWindow("FormsForm");
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override {
        if (main != nullptr && IsWindow(main)) {
            PostMessageW(main, WM_CLOSE, 0, 0);
        }
        program.reset();
    }
    std::unique_ptr<Program> program;
    HWND main = nullptr;
};

TEST_F(ScreenReader, ReadsTheMainWindowsTree) {
    const Node window = OfWindow(main);
    ASSERT_TRUE(window.acc);
    EXPECT_EQ(window.Role(), ROLE_SYSTEM_WINDOW);
    EXPECT_EQ(window.Name(), kCaption);

    const std::vector<Node> all = Descendants(window);
    const Node* edit = Find(all, ROLE_SYSTEM_TEXT, kLabel);
    ASSERT_NE(edit, nullptr) << "the field, named by its label";
    EXPECT_TRUE(Await([&] { return (edit->State() & STATE_SYSTEM_FOCUSED) != 0; }))
        << "the field has the focus at start";
    EXPECT_TRUE(edit->State() & STATE_SYSTEM_FOCUSABLE);
    EXPECT_EQ(edit->Value(), "");
    EXPECT_NE(Find(all, ROLE_SYSTEM_STATICTEXT, kLabel), nullptr) << "the label";

    const Node* button = Find(all, ROLE_SYSTEM_PUSHBUTTON, kButton);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->State() & (STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED |
                                 STATE_SYSTEM_DEFAULT | STATE_SYSTEM_UNAVAILABLE),
              STATE_SYSTEM_FOCUSABLE)
        << "focusable, not focused, not a default button";
    EXPECT_EQ(button->DefaultAction(), "Press");

    // The title-bar buttons, elements of the panel, named by what they do.
    for (const char* name : {"منوي پنجره", "بستن", kMaximise, "کوچک کردن"}) {
        const Node* b = Find(all, ROLE_SYSTEM_PUSHBUTTON, name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->DefaultAction(), "Press") << name;
        EXPECT_EQ(b->State() & (STATE_SYSTEM_FOCUSED | STATE_SYSTEM_DEFAULT), 0) << name;
        long x = 0, y = 0, w = 0, h = 0;
        EXPECT_EQ(b->acc->accLocation(&x, &y, &w, &h, Id(b->id)), S_OK);
        EXPECT_GT(w, 0) << name;
        // Where it is drawn, a hit test finds it.
        VARIANT hit;
        VariantInit(&hit);
        ASSERT_EQ(b->acc->accHitTest(x + w / 2, y + h / 2, &hit), S_OK) << name;
        EXPECT_EQ(hit.vt, VT_I4) << name;
        EXPECT_EQ(hit.lVal, b->id) << name;
        // On the window as drawn, at every monitor resolution: the close button at its right end.
        RECT frame{};
        GetWindowRect(main, &frame);
        EXPECT_TRUE(x >= frame.left && y >= frame.top && x + w <= frame.right &&
                    y + h <= frame.bottom)
            << name;
        if (std::string(name) == "بستن") {
            EXPECT_GT(x + w, frame.right - (frame.right - frame.left) / 10) << name;
        }
    }
}

TEST_F(ScreenReader, DoesTheWholeJobThroughAccessibilityAlone) {
    const Node window = OfWindow(main);
    ASSERT_TRUE(window.acc);
    const std::vector<Node> all = Descendants(window);
    const Node* edit = Find(all, ROLE_SYSTEM_TEXT, kLabel);
    const Node* button = Find(all, ROLE_SYSTEM_PUSHBUTTON, kButton);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(button, nullptr);

    BSTR text = SysAllocString(L"12345");
    ASSERT_EQ(edit->acc->put_accValue(Id(edit->id), text), S_OK);
    SysFreeString(text);
    EXPECT_EQ(edit->Value(), "12345");

    ASSERT_EQ(button->Press(), S_OK);
    HWND result = nullptr;
    ASSERT_TRUE(Await([&] {
        return (result = OtherWindow(*program, "FormsForm", main)) != nullptr;
    })) << "no result window";
    const Node dialog = OfWindow(result);
    EXPECT_EQ(dialog.Role(), ROLE_SYSTEM_DIALOG);
    EXPECT_EQ(dialog.Name(), kButton);
    EXPECT_EQ(dialog.Description(), "01") << "the check number is the dialog's description";
    const std::vector<Node> parts = Descendants(dialog);
    EXPECT_NE(Find(parts, ROLE_SYSTEM_STATICTEXT, "01"), nullptr);
    EXPECT_NE(Find(parts, ROLE_SYSTEM_PUSHBUTTON, "بستن"), nullptr) << "its title-bar button";
    const Node* ok = Find(parts, ROLE_SYSTEM_PUSHBUTTON, kOk);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(Await([&] { return (ok->State() & STATE_SYSTEM_FOCUSED) != 0; }));
    EXPECT_TRUE(ok->State() & STATE_SYSTEM_DEFAULT);
    ASSERT_EQ(ok->Press(), S_OK);
    EXPECT_TRUE(Await([&] { return !IsWindowVisible(result); })) << "the result window stays";
    EXPECT_EQ(edit->Value(), "12345");

    // A minus sign is not a digit: the error report, the system's message box.
    text = SysAllocString(L"12-45");
    ASSERT_EQ(edit->acc->put_accValue(Id(edit->id), text), S_OK);
    SysFreeString(text);
    ASSERT_EQ(button->Press(), S_OK);
    HWND box = nullptr;
    ASSERT_TRUE(Await([&] { return (box = OtherWindow(*program, "#32770", main)) != nullptr; }))
        << "no error report";
    const Node report = OfWindow(box);
    ASSERT_TRUE(report.acc);
    EXPECT_EQ(report.Name(), "depositor-check") << "the application title names it";
    // The system's proxies: a screen reader reads a dialog's text from its child windows' own
    // objects. (Wine's proxy for the dialog itself says client where Windows' says dialog.)
    bool message = false;
    bool pressed = false;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        const Node n = OfWindow(child);
        if (!n.acc) {
            continue;
        }
        const std::string name = n.Name();
        message = message || name == "'-' is not a valid integer value.";
        if (ClassOf(child) == "Button") {
            EXPECT_EQ(name, "OK");
            // Wine's button proxy has no default action (E_NOTIMPL): there the box is answered
            // as a keyboard user would.
            pressed = n.Press() == S_OK;
        }
    }
    EXPECT_TRUE(message) << "the report's text is read";
    if (!pressed) {
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    EXPECT_TRUE(Await([&] { return !IsWindow(box) || !IsWindowVisible(box); }));

    // Maximise and restore: the button is named by what it will do.
    const std::vector<Node> before = Descendants(window);
    const Node* maximise = Find(before, ROLE_SYSTEM_PUSHBUTTON, kMaximise);
    ASSERT_NE(maximise, nullptr);
    ASSERT_EQ(maximise->Press(), S_OK);
    EXPECT_TRUE(Await([&] { return IsZoomed(main) != FALSE; }));
    const Node* restore = nullptr;
    std::vector<Node> now;
    EXPECT_TRUE(Await([&] {
        now = Descendants(window);
        return (restore = Find(now, ROLE_SYSTEM_PUSHBUTTON, kRestore)) != nullptr;
    }));
    ASSERT_NE(restore, nullptr);
    ASSERT_EQ(restore->Press(), S_OK);
    EXPECT_TRUE(Await([&] { return IsZoomed(main) == FALSE; }));

    const std::vector<Node> after = Descendants(window);
    const Node* close = Find(after, ROLE_SYSTEM_PUSHBUTTON, "بستن");
    ASSERT_NE(close, nullptr);
    // The press ends the program: its answer to the call can be lost with it (the call is
    // answered by another of its threads once the press is queued), and that is no failure.
    const HRESULT closed = close->Press();
    EXPECT_TRUE(closed == S_OK || closed == HRESULT_FROM_WIN32(RPC_S_CALL_FAILED) ||
                closed == RPC_E_DISCONNECTED || closed == RPC_E_SERVER_DIED ||
                closed == RPC_E_SERVER_DIED_DNE)
        << std::hex << closed;
    EXPECT_EQ(program->ExitCode(), 0);
    main = nullptr;
}

// What a screen reader hears without asking: events the program raises, seen from outside.
struct Event {
    DWORD event;
    HWND hwnd;
    LONG object, child;
};
std::vector<Event> g_events;

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD,
                      DWORD) {
    g_events.push_back({event, hwnd, object, child});
}

bool Heard(DWORD event, const std::function<bool(const Event&)>& match) {
    return std::any_of(g_events.begin(), g_events.end(),
                       [&](const Event& e) { return e.event == event && match(e); });
}

TEST_F(ScreenReader, HearsTheResultWindowComeAndGoTheFocusMoveAndANameChange) {
    g_events.clear();
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, OnEvent,
                                         program->ProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    struct Unhook {
        HWINEVENTHOOK h;
        ~Unhook() { UnhookWinEvent(h); }
    } unhook{hook};

    const Node window = OfWindow(main);
    const std::vector<Node> all = Descendants(window);
    const Node* edit = Find(all, ROLE_SYSTEM_TEXT, kLabel);
    const Node* button = Find(all, ROLE_SYSTEM_PUSHBUTTON, kButton);
    const Node* maximise = Find(all, ROLE_SYSTEM_PUSHBUTTON, kMaximise);
    ASSERT_TRUE(edit != nullptr && button != nullptr && maximise != nullptr);
    BSTR text = SysAllocString(L"58");
    ASSERT_EQ(edit->acc->put_accValue(Id(edit->id), text), S_OK);
    SysFreeString(text);

    ASSERT_EQ(button->Press(), S_OK);
    HWND result = nullptr;
    ASSERT_TRUE(
        Await([&] { return (result = OtherWindow(*program, "FormsForm", main)) != nullptr; }));
    EXPECT_TRUE(Await([&] {
        return Heard(EVENT_SYSTEM_DIALOGSTART, [&](const Event& e) { return e.hwnd == result; });
    })) << "the result window's start";
    EXPECT_TRUE(Await([&] {
        return Heard(EVENT_OBJECT_FOCUS, [&](const Event& e) {
            return e.hwnd != result && GetAncestor(e.hwnd, GA_ROOT) == result;
        });
    })) << "the focus on its button";
    const std::vector<Node> parts = Descendants(OfWindow(result));
    const Node* ok = Find(parts, ROLE_SYSTEM_PUSHBUTTON, kOk);
    ASSERT_NE(ok, nullptr);
    ASSERT_EQ(ok->Press(), S_OK);
    EXPECT_TRUE(Await([&] {
        return Heard(EVENT_SYSTEM_DIALOGEND, [&](const Event& e) { return e.hwnd == result; });
    })) << "the result window's end";

    ASSERT_EQ(maximise->Press(), S_OK);
    EXPECT_TRUE(Await([&] {
        return Heard(EVENT_OBJECT_NAMECHANGE, [&](const Event& e) {
            return e.object == OBJID_CLIENT && e.child == maximise->id &&
                   GetAncestor(e.hwnd, GA_ROOT) == main;
        });
    })) << "the maximise button's new name";
    EXPECT_TRUE(Await([&] { return IsZoomed(main) != FALSE; }));
}

} // namespace
