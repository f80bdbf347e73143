#pragma once
// The story's small integer variables and the one kind of condition the
// story script may test: comparisons of a variable with a whole number, joined
// by "&&". Nothing is ever evaluated as code; anything outside this narrow
// grammar is refused when the script loads.

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/json.hpp"

namespace dialogue {

// A fault of a dialogue script or of a running dialogue; the message is the
// player's. `where` names the file and node for the log, when known.
class YarnError : public std::runtime_error {
 public:
  explicit YarnError(const std::string& message, std::string where = {})
      : std::runtime_error(message), where_(std::move(where)) {}
  const std::string& where() const { return where_; }
  void set_where(std::string where) { where_ = std::move(where); }

 private:
  std::string where_;
};

// Variable name → largest value; every variable runs from 0 to its limit.
inline const std::map<std::string, int> VARIABLE_LIMITS = {
    {"ControlerTrust", 2},
    {"AsyaFlirting", 3},
    {"MusicBuddies", 1},
    {"Ending", 2},
    // Choices later scenes remember: the probe's plaque carried to «Весна»,
    // what the captain said he believed on day 3 (1 Центр, 2 not), and
    // whether he answered Мак-о's questions.
    {"Plaque", 1},
    {"Belief", 2},
    {"MakoHeard", 1},
};

inline constexpr const char* VARIABLES_MESSAGE = "Некорректные переменные сюжета.";

// Always complete: a variable that was never set holds 0.
using StoryVariables = std::map<std::string, int>;

// Checks a set of story variables and returns it completed with zeros. A name
// outside the table or a value outside 0…limit raises YarnError.
StoryVariables validate_variables(const StoryVariables& values);
// The same for saved data: anything but an object, or a value that is not a
// JSON integer (a boolean is not), is refused too.
StoryVariables validate_variables(const platform::Json& values);
platform::Json variables_to_json(const StoryVariables& values);

// Evaluates a conjunction of comparisons against `values` (a missing variable
// is 0). A malformed expression raises YarnError("Yarn: неподдерживаемое
// условие " + expression).
bool condition(std::string_view expression, const StoryVariables& values);

}  // namespace dialogue
