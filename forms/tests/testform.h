// A form class for the tests, with published fields and methods as a program declares them.
#pragma once

#include "forms/form.h"
#include "forms/stdctrls.h"

#include <string>
#include <vector>

class TTestForm : public forms::TForm {
    FORMS_CLASS(TTestForm)
public:
    using TForm::TForm;
    forms::TLabel* Label1 = nullptr;
    forms::TEdit* Edit1 = nullptr;
    forms::TEdit* Edit2 = nullptr;

    void Edit1KeyPress(forms::TObject* Sender, char32_t& Key);
    void Edit1Click(forms::TObject* Sender);

    std::u32string keys; // every key the handler saw
    char32_t drop_above = U'9';
    char32_t replace_with = 0; // non-zero: every key becomes this one
    int clicks = 0;
};
