#include "netlist/echo.h"

#include <charconv>

#include "support/file_io.h"

namespace ploxen {

namespace {

// The echo of a large netlist is millions of numbers and names: they are formatted by hand, to
// the bytes "%d" and "%s" give, rather than through printf.

// A tab and a number, as "\t%d" prints it.
void write_tab_number(OutputFile& file, int value) {
  char text[16];
  text[0] = '\t';
  char* end = std::to_chars(text + 1, text + sizeof text, value).ptr;
  file.write(std::string_view(text, end - text));
}

void write_number(OutputFile& file, int value) {
  char text[16];
  char* end = std::to_chars(text, text + sizeof text, value).ptr;
  file.write(std::string_view(text, end - text));
}

// "\n%d\t%s\t"; short names get a second tab so that the columns line up.
void write_name_column(OutputFile& file, int index, const std::string& name) {
  char text[16];
  text[0] = '\n';
  char* end = std::to_chars(text + 1, text + sizeof text, index).ptr;
  *end++ = '\t';
  file.write(std::string_view(text, end - text));
  file.write_c_string(name);
  file.write(name.size() < 8 ? "\t\t" : "\t");
}

void write_net_entry(OutputFile& file, int net) {
  if (net == OPEN) {
    file.write("\tOPEN");
  } else {
    write_tab_number(file, net);
  }
}

void write_nets(OutputFile& file, const Netlist& netlist) {
  file.write("\nNet\tName\t\t#Pins\tDriver\tRecvs.\n");
  for (int i = 0; i < netlist.num_nets(); ++i) {
    write_name_column(file, i, netlist.nets[i].name);
    write_number(file, netlist.nets[i].num_pins);
    for (int block : netlist.pins(i))
      write_tab_number(file, block);
  }
}

void write_blocks(OutputFile& file, const Netlist& netlist, int lut_size) {
  file.write("\n\n\nBlocks\t\t\tBlock Type Legend:\n");
  file.printf("\t\t\tINPAD = %d\tOUTPAD = %d\n", INPAD, OUTPAD);
  file.printf("\t\t\tLUT = %d\t\tLATCH = %d\n", LUT, LATCH);
  file.printf("\t\t\tEMPTY = %d\tLUT_AND_LATCH = %d\n\n", EMPTY, LUT_AND_LATCH);
  file.write("\nBlock\tName\t\tType\t#Nets\tOutput\tInputs");
  for (int i = 0; i < lut_size; ++i)
    file.put('\t');
  file.write("Clock\n\n");
  for (int i = 0; i < netlist.num_blocks(); ++i) {
    const Block& block = netlist.blocks[i];
    write_name_column(file, i, block.name);
    write_number(file, static_cast<int>(block.type));
    write_tab_number(file, block.pin_count);
    bool all_nets = block.type == LUT || block.type == LATCH;
    int last = all_nets ? lut_size + 1 : 0;
    for (int j = 0; j <= last; ++j)
      write_net_entry(file, block.nets[j]);
  }
}

} // namespace

void echo_input(const Netlist& netlist, const std::string& blif_file, const std::string& echo_file,
                Console& console) {
  const int lut_size = netlist.lut_size;
  const char* model = netlist.model.c_str();
  print(console.out, "Input netlist file: %s  Model: %s\n", blif_file.c_str(), model);
  print(console.out, "Primary Inputs: %d.  Primary Outputs: %d.\n", netlist.num_p_inputs,
        netlist.num_p_outputs);
  print(console.out, "LUTs: %d.  Latches: %d.\n", netlist.num_luts, netlist.num_latches);
  print(console.out, "Total Blocks: %d.  Total Nets: %d\n", netlist.num_blocks(),
        netlist.num_nets());

  OutputFile file(echo_file, console);
  file.printf("Input netlist file: %s  Model: %s\n", blif_file.c_str(), model);
  file.printf("num_p_inputs: %d, num_p_outputs: %d, num_luts: %d, num_latches: %d\n",
              netlist.num_p_inputs, netlist.num_p_outputs, netlist.num_luts, netlist.num_latches);
  file.printf("num_blocks: %d, num_nets: %d\n", netlist.num_blocks(), netlist.num_nets());
  write_nets(file, netlist);
  write_blocks(file, netlist, lut_size);
  file.put('\n');
  file.close();
}

} // namespace ploxen
