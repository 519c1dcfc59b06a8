// Without the XML event reader and writer the parse and writer words of the
// tables keep the library's "not available" entry and their own tables are
// not offered.
#include "wadrel/WadrelLibrary_p.h"

namespace wadrel::lib {

void InstallEventEntries(TableRegistry&) {}

}  // namespace wadrel::lib
