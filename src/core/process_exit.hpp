#pragma once
// An orderly end of the process with a given status: a usage error (2), the
// help text (0), or loading cancelled by the player (1). Start-up turns it
// into the exit status without the error path; clean-up still runs.

#include <stdexcept>
#include <string>

class ProcessExit : public std::runtime_error {
 public:
  ProcessExit(int status, const std::string& reason) : std::runtime_error(reason), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};
