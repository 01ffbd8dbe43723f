#include "netlist/echo.h"

#include <algorithm>
#include <charconv>

#include "support/file_io.h"
#include "support/ordered_chunks.h"
#include "support/processors.h"

namespace ploxen {

namespace {

// The echo of a large netlist is millions of numbers and names: they are formatted by hand, to
// the bytes "%d" and "%s" give, rather than through printf, and the rows of the two listings on
// several threads at once.
constexpr size_t kRowsPerChunk = 8192;
constexpr int kMostHelpers = 4;

// The longest int, -2147483648, takes 11 characters, so the buffer cannot run out and the error
// code of to_chars needs no check.
void append_number(std::string& text, int value) {
  char digits[16];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text.append(digits, end);
}

// A tab and a number, as "\t%d" prints it.
void append_tab_number(std::string& text, int value) {
  text.push_back('\t');
  append_number(text, value);
}

// "\n%d\t%s\t"; short names get a second tab so that the columns line up. "%s" of c_str()
// stops at a NUL byte, so the name is cut there too.
void append_name_column(std::string& text, int index, const CompactName& name) {
  text.push_back('\n');
  append_number(text, index);
  text.push_back('\t');
  text.append(name.c_str());
  // With tab stops every 8 columns, a 7-character name needs two tabs to reach the column that an
  // 8-character name reaches with one.
  text.append(name.size() < 8 ? "\t\t" : "\t");
}

// An unconnected slot prints as a word instead of being left out, so that later entries stay in
// their columns.
void append_net_entry(std::string& text, int net) {
  if (net == OPEN) {
    text.append("\tOPEN");
  } else {
    append_tab_number(text, net);
  }
}

void append_net_rows(const Netlist& netlist, size_t begin, size_t end, std::string& text) {
  for (int i = static_cast<int>(begin); i < static_cast<int>(end); ++i) {
    append_name_column(text, i, netlist.nets[i].name);
    append_number(text, netlist.nets[i].num_pins);
    // The driver is the first entry of a net's pin list, which puts it under the Driver heading
    // and the sinks under Recvs.
    for (int block : netlist.pins(i))
      append_tab_number(text, block);
  }
}

void append_block_rows(const Netlist& netlist, int lut_size, size_t begin, size_t end,
                       std::string& text) {
  for (int i = static_cast<int>(begin); i < static_cast<int>(end); ++i) {
    const Block& block = netlist.blocks[i];
    append_name_column(text, i, block.name);
    // The type goes out as its number, which the legend printed by write_blocks explains.
    append_number(text, static_cast<int>(block.type));
    append_tab_number(text, block.pin_count);
    bool all_nets = block.type == LUT || block.type == LATCH;
    // For K = 4 a LUT or latch lists slots 0 to 5: output, four inputs and clock. Other types list
    // slot 0 alone.
    int last = all_nets ? lut_size + 1 : 0;
    for (int j = 0; j <= last; ++j)
      append_net_entry(text, block.nets[j]);
  }
}

void write_rows(OutputFile& file, size_t count, const FormatRows& format) {
  // Eight processors give 4 helpers and two give 2; a single processor passes 0, not 1.
  const int helpers = std::min(available_processors(), kMostHelpers);
  format_rows_in_order(count, kRowsPerChunk, helpers > 1 ? helpers : 0, format,
                       [&](std::string_view text) { file.write(text); });
}

void write_nets(OutputFile& file, const Netlist& netlist) {
  file.write("\nNet\tName\t\t#Pins\tDriver\tRecvs.\n");
  write_rows(file, netlist.nets.size(), [&](size_t begin, size_t end, std::string& text) {
    append_net_rows(netlist, begin, end, text);
  });
}

void write_blocks(OutputFile& file, const Netlist& netlist, int lut_size) {
  file.write("\n\n\nBlocks\t\t\tBlock Type Legend:\n");
  file.printf("\t\t\tINPAD = %d\tOUTPAD = %d\n", INPAD, OUTPAD);
  file.printf("\t\t\tLUT = %d\t\tLATCH = %d\n", LUT, LATCH);
  file.printf("\t\t\tEMPTY = %d\tLUT_AND_LATCH = %d\n\n", EMPTY, LUT_AND_LATCH);
  file.write("\nBlock\tName\t\tType\t#Nets\tOutput\tInputs");
  // One tab for each input column places Clock above the last slot of the rows, so this count must
  // follow the slots append_block_rows prints.
  for (int i = 0; i < lut_size; ++i)
    file.put('\t');
  file.write("Clock\n\n");
  write_rows(file, netlist.blocks.size(), [&](size_t begin, size_t end, std::string& text) {
    append_block_rows(netlist, lut_size, begin, end, text);
  });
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

  OutputFile file(echo_file, console, OutputFile::Publish::whole);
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
