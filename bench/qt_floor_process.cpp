// Loads the Qt libraries that tarvin-cli loads and does nothing else: the floor of its start-up time.

#include <QImage>
#include <QtGlobal>

int main()
{
    // One symbol of each library, so that the linker keeps both.
    const QImage none;
    return (qVersion() != nullptr && none.isNull()) ? 0 : 1;
}
