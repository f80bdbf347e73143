// A failure's description is what the log shows a level author: a message
// written to be read keeps no C++ type name; a fault of the program does.

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/json.hpp"
#include "platform/process.hpp"

namespace describe_exception_test {

// As the game's own errors are: a runtime error of a type of its own.
struct ValidationError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

template <class Error>
std::string described(const Error& error) {
  return platform::describe_exception(std::make_exception_ptr(error));
}

TEST(DescribeException, ReadableMessagesCarryNoTypeName) {
  EXPECT_EQ(described(ValidationError("crater_1 is outside world bounds")),
            "crater_1 is outside world bounds\n");
  EXPECT_EQ(described(platform::JsonError("Invalid JSON in a.json at line 2, column 1")),
            "Invalid JSON in a.json at line 2, column 1\n");
  EXPECT_EQ(described(std::logic_error("no record")), "std::logic_error: no record\n");
  try {
    try {
      throw std::runtime_error("inner");
    } catch (...) {
      std::throw_with_nested(std::runtime_error("outer"));
    }
  } catch (...) {
    EXPECT_EQ(platform::describe_exception(std::current_exception()), "outer\n  caused by inner\n");
  }
}

}  // namespace describe_exception_test
