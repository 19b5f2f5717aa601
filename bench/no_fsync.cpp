// Loaded with LD_PRELOAD by compare.sh to show what the writers' fsync costs: fsync and fdatasync
// return at once. Only ever used for that measurement.

#include <unistd.h>

extern "C" int fsync(int)
{
    return 0;
}
extern "C" int fdatasync(int)
{
    return 0;
}
