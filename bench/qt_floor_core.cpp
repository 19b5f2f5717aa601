// Loads Qt Core and does nothing else: the floor of the start-up time and memory of the commands that
// need no pictures (info, loop, delete).

#include <QString>

int main(int argc, char**)
{
    // One call into the library, so that the linker keeps it.
    return QString::number(argc).isEmpty() ? 1 : 0;
}
