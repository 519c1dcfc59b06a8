// Texts inside records whose form follows the record's own schema: the
// UTF-16 form from the class's Unicode schema on, the multibyte form before.
#pragma once

#include <cstdint>

#include "ObjectStore/KsaVersion.h"

// Reads a text of a record of `schema`; a schema newer than the table's
// newest raises the archive exception of cause 3.
void ReadRecordCString(CArchive& ar, int schema, CString& text, KsaSchemaTable table, uint8_t unicodeSchema);
// Stores a text in the form of `schema`, or reads one as ReadRecordCString.
void SerializeRecordCString(CArchive& ar, int schema, CString& text, KsaSchemaTable table, uint8_t unicodeSchema);
