// Whether the program was built with the address or undefined-behaviour
// sanitizer, for tests of what cannot run beside them (a hosted Java
// runtime's own signal handling).
#pragma once

namespace kestotest {

constexpr bool UnderSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
  return true;
#endif
#endif
  return false;
}

}  // namespace kestotest
