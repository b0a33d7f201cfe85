// The main window: an entry field for the depositor identifier and a button that shows its check
// number. Layout, texts and settings are in Unit1.dfm.
#pragma once

#include "forms/form.h"
#include "forms/stdctrls.h"
#include "skin/suibutton.h"
#include "skin/suiform.h"
#include "skin/suimessagedialog.h"

class TForm1 : public forms::TForm {
    FORMS_CLASS(TForm1)
public: // published: found by name when the description is loaded
    skin::TsuiForm* suiForm1 = nullptr;
    forms::TEdit* Edit1 = nullptr;
    forms::TLabel* Label1 = nullptr;
    skin::TsuiButton* suiButton1 = nullptr;
    skin::TsuiMessageDialog* suiMessageDialog1 = nullptr;

    void Edit1KeyPress(forms::TObject* Sender, char32_t& Key);
    void suiButton1Click(forms::TObject* Sender);

    using TForm::TForm;
};

extern TForm1* Form1;
