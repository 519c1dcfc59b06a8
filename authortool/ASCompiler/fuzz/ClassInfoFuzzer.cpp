// A class description from the compiler, read by its fixed distances: for
// any text and any name length the three values are read without leaving
// the text, and each lies inside it.
#include <cstdlib>
#include <string>

#include "ASCompiler/AuthASC.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(fuzz_class_info)(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  const int nameLength = data[0];
  const CString text = CString::FromUtf8(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  CString location, kind, library;
  if (AuthASC::ReadClassInfo(text, nameLength, location, kind, library) &&
      location.GetLength() + kind.GetLength() + library.GetLength() > text.GetLength())
    std::abort();
  AuthASC::ReadClassInfo(text, -1, location, kind, library);
  return 0;
}
