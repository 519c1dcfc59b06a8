// Encrypted extension scripts: a 17-byte header (two zero bytes,
// "VERDALLION", "OBFU", the format version 1), then the plain file padded
// as in PKCS #5 and encrypted with DES in ECB mode under the key the
// scripts were made with. The program only decrypts.
#pragma once

#include <string_view>

#include "encryption/ByteStream.h"
#include "encryption/DESEncryption.h"

namespace ExtensionCrypto {

// Failures, thrown as int.
constexpr int kBadHeader = 101;   // short stream or wrong signature
constexpr int kBadVersion = 102;  // a version other than 1
constexpr int kBadBody = 103;     // anything after the header check

constexpr unsigned char PREFIX[16] = {0,   0,   'V', 'E', 'R', 'D', 'A', 'L',
                                      'L', 'I', 'O', 'N', 'O', 'B', 'F', 'U'};
constexpr unsigned char kVersion = 1;
constexpr size_t kHeaderSize = sizeof PREFIX + 1;

// True when the header check passes; `in` then stands just behind the
// header. Never throws.
bool IsExtensionEncrypted(revozodod::filesupport::IByteStream& in);

// Reads and checks the header from the start of `in`; throws kBadHeader or
// kBadVersion.
void CheckEncryptedFileHeader(revozodod::filesupport::IByteStream& in);

// Decrypts the rest of `in` into `out` under `key`, first checking the
// header unless it was read already (its failures pass through); every
// later failure throws kBadBody. Blocks before the last are written as
// they are decrypted; the output is flushed only after a whole body.
void DecryptExtension(revozodod::filesupport::IByteStream& in, revozodod::filesupport::OByteStream& out,
                      bool headerAlreadyRead, const EncryptionNS::DESKey& key);

// The key from its setting text: exactly 16 hexadecimal digits (either
// case, blanks around them ignored). False for anything else.
bool ParseKey(std::u16string_view text, EncryptionNS::DESKey& key);

}  // namespace ExtensionCrypto
