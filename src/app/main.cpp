/*
 * Passes the arguments to process_entry, whose result becomes the exit status.
 */
#include "app/play_level.hpp"

int main(int argc, char** argv) { return play_level::process_entry(argc, argv); }
