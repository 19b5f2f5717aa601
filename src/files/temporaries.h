#pragma once

// The temporary files that replacing a file leaves while it writes, and after a killed run.

#include <string>

namespace tarvin {

// Removes the temporary files that interrupted runs left in folder: names of the form
// ".NAME.tarvin-XXXXXX" (or ".tarvin-XXXXXX"), owned by this user, older than this run and locked by
// nobody. Errors are ignored: this is housekeeping. The writer calls it once per folder it writes into.
void removeStaleTemporaries(const std::string& folder);

}  // namespace tarvin
