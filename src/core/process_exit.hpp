#pragma once
// An orderly end of the process with a given status: a usage error (2), the
// help text (0), or loading cancelled by the player (1). Start-up turns it
// into the exit status without the error path; clean-up still runs.
//
// Deliberately not a std::exception: the handlers that report errors and let
// play go on (a failed restart, a failed load) catch std::exception and must
// never swallow a request to end the program.

#include <string>

class ProcessExit {
 public:
  ProcessExit(int status, std::string reason) : status_(status), reason_(std::move(reason)) {}
  int status() const { return status_; }
  const char* what() const noexcept { return reason_.c_str(); }

 private:
  int status_;
  std::string reason_;
};
