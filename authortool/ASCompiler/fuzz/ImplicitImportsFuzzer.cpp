// Any implicit imports table: every entry read has a name and an import
// statement of it.
#include <cstdlib>
#include <vector>

#include "ASCompiler/AuthASC.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(fuzz_implicit_imports)(const uint8_t* data, size_t size) {
  std::vector<AuthASC::ImplicitImport> table;
  std::vector<CString> names;
  AuthASC::ReadImplicitImports(reinterpret_cast<const char*>(data), size, table, names);
  if (table.size() != names.size())
    std::abort();
  for (size_t i = 0; i < table.size(); ++i)
    if (names[i].IsEmpty() || table[i].text.rfind("import ", 0) != 0)
      std::abort();
  return 0;
}
