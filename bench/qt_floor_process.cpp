// Loads Qt Core and Qt Gui and does nothing else: the floor of the start-up time of the commands that
// handle pictures.

#include <QImage>
#include <QtGlobal>

int main()
{
    // One symbol of each library, so that the linker keeps both.
    const QImage none;
    return (qVersion() != nullptr && none.isNull()) ? 0 : 1;
}
