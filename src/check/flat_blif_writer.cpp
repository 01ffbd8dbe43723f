#include "check/flat_blif_writer.h"

#include <unordered_set>

#include "support/file_io.h"

namespace ploxen::check {

namespace {

class BlifWriter {
public:
  BlifWriter(const CheckContext& context, const FileBinding& binding,
             const Connections& connections, const std::vector<std::string_view>& tables,
             std::string& out)
      : c_(context), design_(context.design), file_(context.file), binding_(binding),
        conn_(connections), tables_(tables), out_(out) {}

  void write() {
    out_ += "# Flat netlist of " + c_.params.net_file + ", written by ploxen-check\n";
    out_ += ".model " + (design_.model.empty() ? std::string("packed") : design_.model) + "\n";
    write_pad_line(".inputs", true);
    write_pad_line(".outputs", false);
    for (size_t s = 0; s < file_.subblocks.size(); ++s)
      write_block(static_cast<int>(s));
    out_ += ".end\n";
  }

private:
  // Lines are continued well before ploxen's reader's line length, for any reader's sake.
  // Inputs that nothing uses are kept, so that both netlists have the same inputs.
  void write_pad_line(const char* keyword, bool inputs) {
    out_ += keyword;
    column_ = std::string_view(keyword).size();
    for (const NetPad& pad : file_.pads)
      if (pad.is_input == inputs)
        write_name(pad.net);
    if (inputs)
      for (const std::string& name : design_.unused_inputs)
        write_name(name);
    out_ += '\n';
  }

  void write_name(std::string_view name) {
    if (column_ + 1 + name.size() > 200) {
      out_ += " \\\n";
      column_ = 0;
    }
    out_ += ' ';
    out_ += name;
    column_ += 1 + name.size();
  }

  const std::string& net_name(int net) const { return design_.nets[net].name; }

  // A name for the net between a LUT and the flip-flop packed with it (gone from the packed
  // design), unused by any net.
  std::string fresh_name(const std::string& block_name) {
    std::string name = block_name + "$d";
    for (int i = 1; c_.index.net(name) != kNotFound || !generated_.insert(name).second; ++i)
      name = block_name + "$d" + std::to_string(i);
    return name;
  }

  void write_cover(int block, const int* inputs, const std::string& output) {
    const int k = design_.lut_size;
    std::string_view table = tables_[block].empty() ? design_.function(block) : tables_[block];
    std::vector<int> used; // positions with a net, first input first
    out_ += ".names";
    for (int i = 0; i < k; ++i) {
      if (inputs[i] < 0)
        continue;
      used.push_back(i);
      out_ += ' ';
      out_ += net_name(inputs[i]);
    }
    out_ += ' ';
    out_ += output;
    out_ += '\n';
    const int n = static_cast<int>(used.size());
    std::string row(n, '0');
    bool any_one = false;
    for (size_t values = 0; values < (size_t{1} << n); ++values) {
      size_t entry = 0;
      for (int j = 0; j < n; ++j) {
        const bool one = (values >> (n - 1 - j)) & 1;
        row[j] = one ? '1' : '0';
        if (one)
          entry |= size_t{1} << (k - 1 - used[j]);
      }
      if (table[entry] != '1')
        continue;
      any_one = true;
      out_ += row;
      out_ += n == 0 ? "1\n" : " 1\n";
    }
    // A constant 0 with inputs: readers refuse an empty cover with fanins, so one row says that
    // the output is 0 everywhere.
    if (!any_one && n > 0)
      out_ += std::string(n, '-') + " 0\n";
  }

  void write_latch(const std::string& data, const std::string& output, int clock) {
    // The packer keeps no flip-flop type or initial value: rising edge, initial value unknown.
    out_ += ".latch " + data + " " + output + " re " + net_name(clock) + " 3\n";
  }

  void write_block(int s) {
    const int block = binding_.subblock_block[s];
    const DesignBlock& b = design_.blocks[block];
    const int* nets = &conn_.subblock_nets[static_cast<size_t>(s) * conn_.per_subblock];
    const int clock = nets[design_.lut_size];
    switch (b.kind) {
    case BlockKind::Lut:
      write_cover(block, nets, b.name);
      break;
    case BlockKind::Latch:
      write_latch(net_name(nets[0]), b.name, clock);
      break;
    default: {
      const std::string data = fresh_name(b.name);
      write_cover(block, nets, data);
      write_latch(data, b.name, clock);
    }
    }
  }

  const CheckContext& c_;
  const PackedDesign& design_;
  const NetFile& file_;
  const FileBinding& binding_;
  const Connections& conn_;
  const std::vector<std::string_view>& tables_;
  std::string& out_;
  std::unordered_set<std::string> generated_;
  size_t column_ = 0;
};

} // namespace

void write_flat_blif(const CheckContext& context, const FileBinding& binding,
                     const Connections& connections, const std::vector<std::string_view>& tables,
                     const std::string& path, Console& console) {
  std::string text;
  BlifWriter(context, binding, connections, tables, text).write();
  if (publish_files({{path, text}}) >= 0)
    fail(console.out, strprintf("Error:  could not write file %s.\n", path.c_str()));
}

} // namespace ploxen::check
