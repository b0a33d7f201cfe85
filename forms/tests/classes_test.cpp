/*
 * Tests the ground the forms stand on: who destroys a component and in what order, finding classes
 * and components by name, and turning colours into RGB and readable text. The ownership tests use
 * a component that writes its name to a shared list as it is destroyed, so the order can be
 * compared afterwards. The other tests look only at returned values and exceptions.
 */
#include "forms/backend.h"
#include "forms/classes.h"
#include "forms/form.h"
#include "forms/stdctrls.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using forms::TComponent;

// Where Probe destructors write. It is null outside the Ownership tests, so probes used elsewhere
// record nothing.
std::vector<std::string>* g_destroyed = nullptr;

class Probe : public TComponent {
public:
    using TComponent::TComponent;
    ~Probe() override {
        if (g_destroyed != nullptr) {
            // Name() can still be read here because the TComponent part is destroyed only after
            // this body.
            g_destroyed->push_back(Name());
        }
    }
};

class Ownership : public testing::Test {
protected:
    void SetUp() override { g_destroyed = &destroyed; }
    // The list is a member of the fixture, so the pointer must be dropped before the fixture goes,
    // or a later probe would write to a dead vector.
    void TearDown() override { g_destroyed = nullptr; }
    std::vector<std::string> destroyed;
};

TEST_F(Ownership, OwnerDestroysNewestFirst) {
    {
        // The inner block ends root's life before the order is checked.
        auto root = std::unique_ptr<Probe>(TComponent::Create<Probe>(nullptr));
        root->SetName("root");
        for (const char* n : {"a", "b", "c"}) {
            TComponent::Create<Probe>(root.get())->SetName(n);
        }
        auto* b = root->FindComponent("b");
        // Owned by b and not by root, so it must go right after b and before a, although it was
        // created last of all.
        TComponent::Create<Probe>(b)->SetName("b1");
    }
    // Each destructor body runs before its owner-part destroys what it owns.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"root", "c", "b", "b1", "a"}));
}

TEST_F(Ownership, DestroyingAnOwnedComponentTakesItOffItsOwner) {
    auto root = std::unique_ptr<Probe>(TComponent::Create<Probe>(nullptr));
    auto* a = TComponent::Create<Probe>(root.get());
    a->SetName("a");
    // A plain delete with nothing said to the owner: the component must take itself off root's
    // list, or root would delete it again at the end of the test.
    delete a;
    EXPECT_EQ(root->ComponentCount(), 0);
    EXPECT_EQ(root->FindComponent("a"), nullptr);
}

// The library's own components register themselves, so that the reader keeps no list of them.
TEST(Registry, KnowsTheLibrarysOwnComponentsByName) {
    // Addresses are compared: the registry must hand back the class's one static ClassInfo, not an
    // equal copy.
    EXPECT_EQ(forms::FindClass("TLabel"), &forms::TLabel::StaticClassInfo());
    EXPECT_EQ(forms::FindClass("TEdit"), &forms::TEdit::StaticClassInfo());
    EXPECT_EQ(forms::FindClass("TForm"), &forms::TForm::StaticClassInfo());
    EXPECT_EQ(forms::FindClass("TNoSuchControl"), nullptr);
}

TEST(Names, FoundWithoutRegardToCaseAndValidated) {
    auto root = std::unique_ptr<Probe>(TComponent::Create<Probe>(nullptr));
    auto* edit = TComponent::Create<Probe>(root.get());
    edit->SetName("Edit1");
    EXPECT_EQ(root->FindComponent("edit1"), edit);
    EXPECT_EQ(root->FindComponent(""), nullptr);
    auto* other = TComponent::Create<Probe>(root.get());
    // Two components of one owner may not have names that differ only in case, since FindComponent
    // could not tell them apart.
    EXPECT_THROW(other->SetName("EDIT1"), forms::EFormsError);
    // In turn: a leading digit, a space, a hyphen, and a letter outside ASCII.
    for (const char* bad : {"1abc", "a b", "a-b", "ش"}) {
        EXPECT_THROW(other->SetName(bad), forms::EFormsError) << bad;
    }
    EXPECT_NO_THROW(other->SetName("_ok2"));
}

TEST(Colors, NamedSystemAndPlain) {
    struct Case {
        const char* name;
        std::uint32_t rgb;
    };
    for (const Case& c :
         {Case{"clBlack", 0x000000}, Case{"clWhite", 0xFFFFFF}, Case{"clRed", 0xFF0000}}) {
        forms::TColor color = 0;
        ASSERT_TRUE(forms::IdentToColor(c.name, color)) << c.name;
        EXPECT_EQ(forms::ColorToRGB(color), c.rgb) << c.name;
    }
    // A system colour is the platform's of the moment; the classic palette is what the
    // descriptions were designed with.
    for (const Case& c : {Case{"clBtnFace", 0xF0F0F0}, Case{"clWindowText", 0x000000}}) {
        forms::TColor color = 0;
        ASSERT_TRUE(forms::IdentToColor(c.name, color)) << c.name;
        ASSERT_TRUE(forms::IsSystemColor(color)) << c.name;
        // The low byte of a system colour is its index, which both palettes are asked for below.
        const int index = int(std::uint32_t(color) & 0xFF);
        EXPECT_EQ(forms::ColorToRGB(color), forms::backend::SystemColorRGB(index)) << c.name;
        EXPECT_EQ(forms::ClassicSystemColorRGB(index), c.rgb) << c.name;
    }
    forms::TColor color = 0;
    EXPECT_FALSE(forms::IdentToColor("clBlurple", color));
    // Stored integers are blue-green-red: 15263976 is grey 232.
    EXPECT_EQ(forms::ColorToRGB(15263976), 0xE8E8E8u);
    // Grey has equal channels and cannot show a swap; 1, 2, 3 can. It is stored as 0x030201 and
    // must come back as 0x010203.
    EXPECT_EQ(forms::ColorToRGB(forms::RGBToColor(1, 2, 3)), 0x010203u);
}

TEST(Colors, ASystemTextColourGivesWayOnlyWhereItWouldNotStandOut) {
    using namespace forms;
    // The two ends of the scale: black on white is (1 + 0.05) / (0 + 0.05) = 21, and a colour on
    // itself is 1.
    EXPECT_DOUBLE_EQ(ContrastRatio(0x000000, 0xFFFFFF), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(0x777777, 0x777777), 1.0);
    // Outside a running toolkit the system colours are the classic ones: window text is black.
    const TColor light = 15263976, dark = RGBToColor(20, 20, 20);
    struct Case {
        const char* what;
        TColor text, behind, fallback, drawn;
    };
    for (const Case& c : {
             // Only system text over a plain colour is open to replacement. Black window text has
             // a contrast of about 17 on the light grey and is kept, but only about 1.1 on the
             // dark one, so the fallback is drawn. With clNone as the fallback the choice is
             // between black and white, and white stands out on the dark grey.
             Case{"a colour of its own is kept", clRed, dark, clWhite, clRed},
             Case{"system text over a system colour: the platform's pair", clWindowText, clBtnFace,
                  clWhite, clWindowText},
             Case{"system text that stands out is kept", clWindowText, light, clWhite,
                  clWindowText},
             Case{"system text that does not gives way", clWindowText, dark, clYellow, clYellow},
             Case{"to black or white where no colour is named", clWindowText, dark, clNone,
                  clWhite},
         }) {
        EXPECT_EQ(ReadableTextColor(c.text, c.behind, c.fallback), c.drawn) << c.what;
    }
}

} // namespace
