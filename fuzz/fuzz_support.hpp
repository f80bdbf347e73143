#pragma once
// What every fuzz target shares: a head-less environment, a scratch file to
// hand the input to a reader that takes a path, and the line between a
// refusal (fine) and a fault (reported as a crash).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace fuzz {

// SDL's dummy drivers, and the data root from $HOLLOWMERE_DATA_ROOT when set
// (otherwise the folder of the fuzz program, like the game's own).
void init_environment();

// A file of this process's own below the temporary folder, holding `bytes`.
const std::filesystem::path& write_scratch(std::string_view bytes, const char* suffix);

// Runs `read`. An exception that is a runtime_error or an invalid_argument
// is a refusal the reader gave with its own message. Anything else leaving a
// reader (a JSON library error, out_of_range, length_error, bad_alloc, a
// logic_error) means outside data reached code that trusted it: the process
// aborts with the message, so libFuzzer keeps the input.
void expect_refusal_or_success(const std::function<void()>& read);

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
