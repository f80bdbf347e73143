// levelgen: writes a level document of many beacons on a plain, the load
// that loading is measured on.
//   levelgen [--beacons N] [--spacing METRES] <output-file>

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>

#include "beacon_field.hpp"

int main(int argc, char** argv) {
  CLI::App app{"Writes a level of many beacons on a plain", "levelgen"};
  levelgen::BeaconField field;
  std::string output;
  app.add_option("--beacons", field.beacons, "Number of beacons")->check(CLI::PositiveNumber);
  app.add_option("--spacing", field.spacing, "Metres between neighbouring beacons")->check(CLI::Range(2.2, 100.0));
  app.add_option("output", output, "Level file to write")->required();
  CLI11_PARSE(app, argc, argv);

  std::ofstream out(output, std::ios::binary);
  out << levelgen::beacon_field_document(field).dump(2) << '\n';
  out.close();
  if (!out) {
    std::cerr << "levelgen: cannot write " << output << std::endl;
    return 1;
  }
  return 0;
}
