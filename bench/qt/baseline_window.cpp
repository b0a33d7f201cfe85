// The least a Qt program with the same window can do: one top-level widget of the program's size
// with one line edit, ended at its first paint. The start-up benchmark's baseline.
#include "bench/qt/first_paint.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(338, 208);
    QLineEdit edit(&window);
    edit.setGeometry(64, 64, 121, 24);
    bench::ExitAtFirstPaint(&window);
    window.show();
    return QApplication::exec();
}
