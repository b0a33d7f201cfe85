// The program's own start-up (app/main.cpp), ended at the first paint of its main window.
#include "app/Unit1.h"
#include "bench/qt/first_paint.h"
#include "forms/application.h"
#include "forms/qt/testing.h"

int main() {
    forms::Application->Initialize();
    forms::Application->CreateForm(Form1);
    bench::ExitAtFirstPaint(forms::qt::WidgetOf(*Form1));
    forms::Application->Run();
    return 0;
}
