// The reference of the start-up benchmark: the least a Qt Widgets program does to show one dialog of
// the introduction's size.
#include <QApplication>
#include <QDialog>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Reference dialog"));
    dialog.resize(440, 300);
    dialog.show();
    return QApplication::exec();
}
