#pragma once

// All of files/ at once. A caller includes the header of the part it uses: input_file.h (reading),
// write_file.h (replacing one file), file_batch.h (several, all or nothing), file_lock.h (locking and
// telling a file changed), temporaries.h (what killed runs left).

#include "files/file_batch.h"
#include "files/file_lock.h"
#include "files/input_file.h"
#include "files/temporaries.h"
#include "files/write_file.h"
