// The main window made from its description and shown, as the tests that drive it need it.
#pragma once

#include "app/Unit1.h"
#include "forms/qt/testing.h"

#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>

class ShownMainWindow : public testing::Test {
protected:
    void SetUp() override {
        form.reset(forms::TComponent::Create<TForm1>(nullptr));
        form->LoadFromResource(TForm1::StaticClassInfo());
        form->Show();
        ASSERT_TRUE(forms::qt::WaitForActive(*form));
        edit = qobject_cast<QLineEdit*>(forms::qt::WidgetOf(*form->Edit1));
        ASSERT_NE(edit, nullptr);
    }
    void TearDown() override { form.reset(); }

    std::unique_ptr<TForm1> form;
    QLineEdit* edit = nullptr; // the entry field's widget
};
