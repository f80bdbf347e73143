#include "app/play_level.hpp"
namespace play_level {
int process_entry(int, char**) { return 0; }
}
