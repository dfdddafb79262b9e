#pragma once

// ZOL_ADDRESS_SANITIZER is 1 in a build with AddressSanitizer, whose allocator and stack
// bookkeeping replace the system's: clang says so through __has_feature, gcc through its
// own macro.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOL_ADDRESS_SANITIZER 1
#endif
#endif
#if !defined(ZOL_ADDRESS_SANITIZER) && defined(__SANITIZE_ADDRESS__)
#define ZOL_ADDRESS_SANITIZER 1
#endif
