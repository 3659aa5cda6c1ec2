#pragma once
// Sanitizer builds only: Boost.Context switches stacks where AddressSanitizer
// and ThreadSanitizer cannot see it, so fiber_sanitizer.cpp wraps the
// library's context functions and announces every switch. The fiber stacks
// are registered here as they are handed out and taken back.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define POS_FIBER_SWITCH_HOOKS 1

namespace pos::util {

// A fiber stack [lo, hi) comes into use / goes out of use.
void sanitized_stack_allocated(char* lo, char* hi);
void sanitized_stack_released(char* lo);

}  // namespace pos::util

#endif
