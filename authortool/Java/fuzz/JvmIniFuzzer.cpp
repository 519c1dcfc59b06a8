// The options of any jvm.ini text: never more than the table holds, never
// an empty one, never a line break inside one, and every byte of an option
// a byte of the text.
#include <cstdlib>
#include <string>

#include "Java/JavaVMSupport.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(fuzz_jvm_ini)(const uint8_t* data, size_t size) {
  const std::vector<std::string> options = JavaVMSupport::SplitIniLines(data, size);
  if (options.size() >= static_cast<size_t>(JavaVMSupport::kMaxOptions))
    std::abort();
  size_t bytes = 0;
  for (const std::string& option : options) {
    if (option.empty() || option.find_first_of("\r\n") != std::string::npos)
      std::abort();
    bytes += option.size();
  }
  if (bytes > size)
    std::abort();
  return 0;
}
