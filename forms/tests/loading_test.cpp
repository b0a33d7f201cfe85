// The loading phase (TComponent::Loading): what a component keeps back while its description is
// read or while it is created, and that it hands it over once.
#include "forms/null/testing.h"
#include "testform.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace forms;

namespace {

// A control that notes the phase it is in when its property is set and when it is told it
// was loaded, and whose constructor sets its font property by property.
class TProbe : public TCustomControl {
    FORMS_CLASS(TProbe)
public:
    explicit TProbe(TComponent* owner) : TCustomControl(owner) {
        Font().SetName("Tahoma");
        Font().SetHeight(-13);
        Font().SetStyle(fsBold);
    }
    void SetMark(int v) {
        mark = v;
        phases.push_back(Phase());
    }
    void Loaded() override {
        TCustomControl::Loaded();
        phases.push_back(Phase());
        fonts_when_loaded = null::NativeFontSets(*this);
    }
    int mark = 0;
    std::vector<TComponentPhase> phases;
    int fonts_when_loaded = -1;
};

const ClassInfo& TProbe::StaticClassInfo() {
    static const ClassInfo info = ClassBuilder<TProbe>("TProbe", &TCustomControl::StaticClassInfo())
                                      .Property("Mark", &TProbe::SetMark)
                                      .Build();
    return info;
}

class TProbeForm : public TForm {
    FORMS_CLASS(TProbeForm)
public:
    using TForm::TForm;
    TProbe* Probe1 = nullptr;
};

const ClassInfo& TProbeForm::StaticClassInfo() {
    static const ClassInfo info = ClassBuilder<TProbeForm>("TProbeForm", &TForm::StaticClassInfo())
                                      .Field("Probe1", &TProbeForm::Probe1)
                                      .Build();
    return info;
}

const char* const kProbeForm = "object ProbeForm: TProbeForm\n"
                               "  Font.Name = 'Tahoma'\n"
                               "  object Probe1: TProbe\n"
                               "    Mark = 1\n"
                               "    Font.Height = -15\n"
                               "    Font.Color = clRed\n"
                               "  end\n"
                               "end\n";

TEST(LoadingPhase, LastsWhileTheDescriptionIsReadAndEndsBeforeLoaded) {
    auto form = std::unique_ptr<TProbeForm>(TComponent::Create<TProbeForm>(nullptr));
    EXPECT_EQ(form->Phase(), TComponentPhase::Ready);
    form->LoadFromText(TProbeForm::StaticClassInfo(), kProbeForm, "PROBE");
    ASSERT_NE(form->Probe1, nullptr);
    EXPECT_EQ(form->Probe1->phases,
              (std::vector<TComponentPhase>{TComponentPhase::Loading, TComponentPhase::Ready}));
    EXPECT_EQ(form->Phase(), TComponentPhase::Ready);
}

// Each font property is a lookup in a window system: the native side gets the font once, the
// whole of it, and its parent once, after the font.
TEST(LoadingPhase, AReadControlGetsItsFontAndItsParentOnceWhenRead) {
    auto form = std::unique_ptr<TProbeForm>(TComponent::Create<TProbeForm>(nullptr));
    form->LoadFromText(TProbeForm::StaticClassInfo(), kProbeForm, "PROBE");
    const TProbe& probe = *form->Probe1;
    EXPECT_EQ(probe.fonts_when_loaded, 1);
    EXPECT_EQ(null::NativeFontSets(probe), 1);
    EXPECT_EQ(null::NativeParentSets(probe), 1);
    ASSERT_NE(null::NativeFontOf(probe), nullptr);
    EXPECT_TRUE(*null::NativeFontOf(probe) == probe.Font());
    EXPECT_EQ(null::NativeFontOf(probe)->Height(), -15);
    EXPECT_EQ(null::NativeFontOf(probe)->Color(), clRed);
}

// Outside a description, what the constructor sets is handed over when the factory returns, and
// every change after that at once.
TEST(LoadingPhase, ACreatedControlGetsTheFontItsConstructorSetOnceThenEachChange) {
    auto probe = std::unique_ptr<TProbe>(TComponent::Create<TProbe>(nullptr));
    EXPECT_EQ(probe->Phase(), TComponentPhase::Ready);
    EXPECT_EQ(null::NativeFontSets(*probe), 1);
    EXPECT_EQ(null::NativeFontOf(*probe)->Height(), -13);
    probe->Font().SetHeight(-20);
    EXPECT_EQ(null::NativeFontSets(*probe), 2);
    EXPECT_EQ(null::NativeFontOf(*probe)->Height(), -20);
}

TEST(LoadingPhase, AFailedDescriptionEndsThePhaseWithoutLoaded) {
    auto form = std::unique_ptr<TProbeForm>(TComponent::Create<TProbeForm>(nullptr));
    const std::string text = "object ProbeForm: TProbeForm\n"
                             "  object Probe1: TProbe\n"
                             "    Mark = 1\n"
                             "    Colour = clRed\n"
                             "  end\n"
                             "end\n";
    EXPECT_THROW(form->LoadFromText(TProbeForm::StaticClassInfo(), text, "PROBE"), formtext::Error);
    ASSERT_EQ(form->ComponentCount(), 1);
    auto* probe = dynamic_cast<TProbe*>(form->Components(0));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->phases, std::vector<TComponentPhase>{TComponentPhase::Loading});
    EXPECT_EQ(probe->Phase(), TComponentPhase::Ready);
    EXPECT_EQ(form->Phase(), TComponentPhase::Ready);
}

} // namespace
