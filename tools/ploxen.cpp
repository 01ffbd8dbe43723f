// The ploxen program: everything happens in the library; this only connects it to the process.
#include "driver/run.h"
#include "support/program_main.h"

int main(int argc, char** argv) {
  return ploxen::run_main(argc, argv, ploxen::run_ploxen);
}
