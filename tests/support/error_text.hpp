#pragma once
// What a refusal says: the message of the exception an action throws.

#include <exception>
#include <string>

namespace test_support {

// The message of what `action` throws, or "<no error>" when it throws nothing.
template <class Action>
std::string error_of(Action&& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<no error>";
}

}  // namespace test_support
