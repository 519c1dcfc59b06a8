// Checks on the paths that reach a container. Every such path comes from a
// document (hrefs of includes and media, deletion lists, names decoded from
// character references), so none is trusted: a path is refused when it, or
// the text it decodes to, could name anything outside the container.
#pragma once

#include <string>
#include <string_view>

namespace wadrel {

// A relative path of "/"-separated segments that stays inside its container:
// not empty, no leading "/" or "\", no "\" at all, no leading drive letter,
// no empty, "." or ".." segment (a single trailing "/" is allowed when
// `folder` is set), no control characters; and the same holds for the text
// after decoding the character references and percent escapes of "." "/"
// and "\" ("&#046", "&#47;", "&#x2F;", "%2e", "%5C" ...), however often they
// are nested.
bool IsSafeContainerPath(std::string_view path, bool folder = false);

// The path with its separator and dot references decoded once.
std::string DecodePathReferences(std::string_view path);

}  // namespace wadrel
