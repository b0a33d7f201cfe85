#include "app/Unit1.h"

#include "checknumber/checknumber.h"
#include "forms/application.h"

using namespace forms;

TForm1* Form1 = nullptr;

const ClassInfo& TForm1::StaticClassInfo() {
    static const ClassInfo info = ClassBuilder<TForm1>("TForm1", &TForm::StaticClassInfo())
                                      .Field("suiForm1", &TForm1::suiForm1)
                                      .Field("Edit1", &TForm1::Edit1)
                                      .Field("Label1", &TForm1::Label1)
                                      .Field("suiButton1", &TForm1::suiButton1)
                                      .Field("suiMessageDialog1", &TForm1::suiMessageDialog1)
                                      .Method("Edit1KeyPress", &TForm1::Edit1KeyPress)
                                      .Method("suiButton1Click", &TForm1::suiButton1Click)
                                      .Build();
    return info;
}

// Only characters up to "9" get into the field; the rest are refused with a beep.
void TForm1::Edit1KeyPress(TObject* /*Sender*/, char32_t& Key) {
    if (Key > U'9') {
        Key = 0;
        Beep();
    }
}

// A ConversionError for a character that is not a digit goes on to the application's report.
void TForm1::suiButton1Click(TObject* /*Sender*/) {
    const std::string identifier = Edit1->Text();
    if (identifier.empty()) {
        return;
    }
    const std::int32_t checkNumber = checknumber::ComputeCheckNumber(identifier);
    suiMessageDialog1->SetText(checknumber::CheckNumberText(checkNumber));
    suiMessageDialog1->ShowModal();
}
