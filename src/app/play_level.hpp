#pragma once
namespace play_level {
int process_entry(int argc, char** argv);
}
