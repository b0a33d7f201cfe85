// The interface face draws the program's texts alone; what a user pastes into an edit is drawn
// whatever face it needs.
#include "forms/qt/testing.h"
#include "testform.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>

using namespace forms;

namespace {

constexpr char32_t kArrow = U'\u2192'; // not in the interface face, in DejaVu Sans

class FaceMerging : public testing::Test {
protected:
    void SetUp() override {
        form.reset(TComponent::Create<TTestForm>(nullptr));
        form->LoadFromResource(TTestForm::StaticClassInfo());
        form->Show();
        line = qobject_cast<QLineEdit*>(qt::WidgetOf(*form->Edit1));
        ASSERT_NE(line, nullptr);
        if (QFontMetrics(line->font()).inFontUcs4(kArrow)) {
            GTEST_SKIP() << "the interface face is not loaded here, so every text merges faces";
        }
    }
    std::unique_ptr<TTestForm> form;
    QLineEdit* line = nullptr;
};

TEST_F(FaceMerging, AnEditDrawsAPastedCharacterThatTheInterfaceFaceLacks) {
    form->Edit1->SetText("12");
    EXPECT_FALSE(QFontMetrics(line->font()).inFontUcs4(kArrow));
    form->Edit1->SetText("12\u2192");
    EXPECT_TRUE(QFontMetrics(line->font()).inFontUcs4(kArrow));
    EXPECT_EQ(line->font().family(), "Tahoma"); // the digits still in the face asked for
}

TEST_F(FaceMerging, TheInterfaceFaceAloneDrawsAPersianCaption) {
    const auto* label = qobject_cast<const QLabel*>(qt::WidgetOf(*form->Label1));
    ASSERT_NE(label, nullptr);
    ASSERT_FALSE(label->text().isEmpty());
    const QFontMetrics metrics(label->font());
    for (const char32_t c : label->text().toUcs4()) {
        EXPECT_TRUE(metrics.inFontUcs4(c)) << std::hex << unsigned(c);
    }
    EXPECT_FALSE(metrics.inFontUcs4(kArrow)); // no other face merged in
}

} // namespace
