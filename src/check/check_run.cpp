#include "check/check_run.h"

#include "check/architecture_checks.h"
#include "check/check_options.h"
#include "check/check_report.h"
#include "check/connectivity_checks.h"
#include "check/fitting_options.h"
#include "check/flat_blif_writer.h"
#include "check/form_checks.h"
#include "check/function_checks.h"
#include "check/function_file.h"
#include "check/summary.h"
#include "support/failed_run_report.h"
#include "support/stage_clock.h"
#include "support/version.h"

namespace ploxen::check {

namespace {

// Fills only the counts that follow from the sizes of what was read; the other fields of stats
// belong to check_clusters and check_functions.
void count_records(const PackedDesign& design, const NetFile& file, CheckStats& stats) {
  stats.clusters = static_cast<int>(file.clusters.size());
  stats.logic_blocks = static_cast<int>(file.subblocks.size());
  stats.pads = static_cast<int>(file.pads.size());
  stats.nets = design.num_nets();
}

} // namespace

CheckOutcome check_design(const CheckParams& params, const PackedDesign& design,
                          const NetFile& file, const FunctionFile* functions, Console& console) {
  CheckOutcome outcome;
  try {
    const DesignIndex index(design);
    Violations violations(console.out);
    const CheckContext context{params, design, file, index, violations};
    FileBinding binding = bind_records(context);
    const Connections connections = check_clusters(context, binding, outcome.stats);
    check_connectivity(context, binding, connections);
    std::vector<std::string_view> tables(design.blocks.size());
    if (functions != nullptr)
      tables = check_functions(context, *functions, outcome.stats);
    violations.print_hidden_count();

    count_records(design, file, outcome.stats);
    print_summary(params, outcome.stats, console.out);
    outcome.violations = violations.count();
    outcome.judged = true;
    if (outcome.violations > 0) {
      print(console.out, "%d violation%s found.\n", outcome.violations,
            outcome.violations == 1 ? "" : "s");
      if (!params.blif_out.empty())
        print(console.out, "%s is not written.\n", params.blif_out.c_str());
      outcome.status = EXIT_ERROR;
      return outcome;
    }
    if (!params.blif_out.empty())
      write_flat_blif(context, binding, connections, tables, params.blif_out, console);
    console.out << "OK\n";
  } catch (const RunError& error) {
    outcome.status = error.status();
    outcome.error = error.message();
    outcome.judged = false;
  }
  return outcome;
}

CheckOutcome run_check(const CheckParams& params, Console& console) {
  try {
    StageClock clock;
    const PackedDesign design =
        read_packed_design(params.blif_file, params.lut_size, params.global_clocks, console);
    clock.end_stage("read_design");
    const NetFile file = read_net_file(params.net_file, console);
    clock.end_stage("read_net_file");
    FunctionFile functions;
    if (!params.function_in.empty()) {
      functions = read_function_file(params.function_in, console);
      clock.end_stage("read_function_file");
    }
    const FunctionFile* tables = params.function_in.empty() ? nullptr : &functions;
    CheckOutcome outcome = check_design(params, design, file, tables, console);
    clock.end_stage("check");
    if (outcome.violations > 0)
      point_to_fitting_options(params, file, tables, console);
    // A report tells the verdict; a check that could not reach one leaves no report.
    if (outcome.judged) {
      const CheckVerdict verdict{outcome.status == 0, outcome.violations, outcome.stats};
      write_check_report(params, design, verdict, clock, console);
    }
    return outcome;
  } catch (const RunError& error) {
    CheckOutcome outcome;
    outcome.status = error.status();
    outcome.error = error.message();
    return outcome;
  }
}

int run_ploxen_check(const std::vector<std::string>& args, Console& console) {
  // Only alone: with more arguments the first two are the files, whatever they look like.
  if (args.size() == 2 && is_help_flag(args[1])) {
    print_check_help(console);
    return 0;
  }
  if (args.size() == 2 && is_version_flag(args[1])) {
    console.out << "ploxen-check " << PLOXEN_VERSION << "\n";
    return 0;
  }
  const ReportFile report{report_json_named(args, {}), "ploxen-check-report"};
  CheckParams params;
  try {
    params = parse_check_command_line(args, console);
  } catch (const RunError& error) {
    return settle_run(error.status(), error.message(), false, report, console);
  }
  // A verdict, passed or failed, is in the report already; a check without one is reported here.
  const CheckOutcome outcome = run_check(params, console);
  return settle_run(outcome.status, outcome.error, outcome.judged, report, console);
}

} // namespace ploxen::check
