#include "netlist/blif_checks.h"

namespace ploxen {

namespace {

int check_directive_counts(const DirectiveCounts& counts, Console& console) {
  const std::pair<int, const char*> lines[] = {{counts.inputs, ".inputs"},
                                               {counts.outputs, ".outputs"},
                                               {counts.model, ".model"},
                                               {counts.end, ".end"}};
  // A missing directive and a repeated one each add one, however far off the count is: 0 or 3
  // .model lines both give 1.
  int fatal = 0;
  for (const auto& [found, directive] : lines) {
    if (found == 1)
      continue;
    print(console.out, "Warning:  found %d %s lines; expected 1.\n", found, directive);
    ++fatal;
  }
  return fatal;
}

// An input pad with nothing to drive is harmless: it is dropped later with its net.
int check_nets(BlifContents& contents, Console& console) {
  Netlist& netlist = contents.netlist;
  int fatal = 0;
  for (int i = 0; i < netlist.num_nets(); ++i) {
    Net& net = netlist.nets[i];
    int drivers = contents.num_driver[i];
    // A net with no driver at all has normally ended the load in connect() already, so this mostly
    // catches several drivers.
    if (drivers != 1) {
      print(console.out, "Warning:  net %s has %d signals driving it.\n", net.name.c_str(),
            drivers);
      ++fatal;
    }
    // num_pins includes every driving pin, so the difference is the number of sinks: 3 pins with 1
    // driver leave 2, while 1 pin with 1 driver leaves 0.
    if (net.num_pins - drivers <= 0) {
      int driver = netlist.driver(i);
      if (driver != OPEN && netlist.blocks[driver].type == INPAD) {
        Block& pad = netlist.blocks[driver];
        print(console.out, "Warning:  Input %s is unused; removing it.\n", pad.name.c_str());
        // Both marks are needed: compress_netlist drops a net by its OPEN driver and a block by
        // its EMPTY type.
        netlist.pins(i)[0] = OPEN;
        pad.type = EMPTY;
      } else {
        print(console.out, "Warning:  net %s has no fanout.\n", net.name.c_str());
        ++fatal;
      }
    }
    if (net.name == "open") {
      print(console.out, "Warning:  net #%d has the reserved name %s.\n", i, net.name.c_str());
      ++fatal;
    }
  }
  return fatal;
}

// pin_count includes the output, so a LUT of size K may have up to K + 1 pins: with K = 4, 5 pins
// pass and 6 are fatal. One pin means no inputs, which is reported but returns 0.
int check_lut_pins(const Block& block, int index, int lut_size, Console& console) {
  if (block.pin_count <= 1) {
    print(console.out, "Warning:  logic block #%d with output %s has only %d pin.\n", index,
          block.name.c_str(), block.pin_count);
    if (block.pin_count != 1)
      return 1;
    print(console.out, "\tPin is an output -- may be a constant generator.\n");
    print(console.out, "\tNon-fatal error.\n");
    return 0;
  }
  if (block.pin_count > lut_size + 1) {
    print(console.out, "Warning:  logic block #%d with output %s has %d pins.\n", index,
          block.name.c_str(), block.pin_count);
    return 1;
  }
  return 0;
}

int check_blocks(const Netlist& netlist, int lut_size, Console& console) {
  int fatal = 0;
  for (int i = 0; i < netlist.num_blocks(); ++i) {
    const Block& block = netlist.blocks[i];
    if (block.type == LUT) {
      fatal += check_lut_pins(block, i, lut_size, console);
    } else if (block.type == LATCH) {
      // The three pins are output, data input and clock.
      if (block.pin_count != 3) {
        print(console.out, "Warning:  Latch #%d with output %s has %d pin(s).\n", i,
              block.name.c_str(), block.pin_count);
        ++fatal;
      }
    } else if (block.pin_count != 1) {
      print(console.out, "Warning:  io block #%d with output %s of type %dhas %d pins.\n", i,
            block.name.c_str(), static_cast<int>(block.type), block.pin_count);
      ++fatal;
    }
  }
  return fatal;
}

// A netlist mapped for wider LUTs than -lut_size gets a line per LUT and no word of the option:
// name the widest (the first of that width) and the value that reads it, on standard error.
void point_to_lut_size(const Netlist& netlist, int lut_size, Console& console) {
  int widest = -1;
  for (int i = 0; i < netlist.num_blocks(); ++i) {
    const Block& block = netlist.blocks[i];
    if (block.type == LUT && block.pin_count > lut_size + 1 &&
        (widest < 0 || block.pin_count > netlist.blocks[widest].pin_count))
      widest = i;
  }
  if (widest < 0)
    return;
  const Block& block = netlist.blocks[widest];
  const int inputs = block.pin_count - 1;
  print(console.err,
        "Hint:  the widest LUT has %d inputs (logic block #%d with output %s): run with "
        "-lut_size %d, or map the netlist to %d-input LUTs.\n",
        inputs, widest, block.name.c_str(), inputs, lut_size);
}

} // namespace

void check_loaded_netlist(BlifContents& contents, int lut_size, Console& console) {
  int fatal = check_directive_counts(contents.counts, console);
  fatal += check_nets(contents, console);
  fatal += check_blocks(contents.netlist, lut_size, console);
  if (fatal > 0) {
    const std::string message = strprintf("Found %d fatal errors in the input netlist.\n", fatal);
    console.out << message << std::flush;
    point_to_lut_size(contents.netlist, lut_size, console);
    throw RunError(EXIT_ERROR, message);
  }
}

} // namespace ploxen
