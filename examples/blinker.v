// A small sequential design for the Verilog-to-.net flow of the README: a 4-bit counter with
// enable and synchronous clear drives a pattern detector (a Mealy state machine) and a parity
// output. The counter is a module of its own, so synthesis without -flatten keeps a hierarchy.
module counter4 (
    input clk,
    input en,
    input clr,
    output reg [3:0] count
);
  always @(posedge clk)
    if (clr) count <= 4'd0;
    else if (en) count <= count + 4'd1;
endmodule

module blinker (
    input clk,
    input rst,
    input en,
    input din,
    output [3:0] count,
    output found,
    output parity,
    output led
);
  counter4 u_count (
      .clk(clk),
      .en(en),
      .clr(rst),
      .count(count)
  );

  // Detects the serial pattern 1011 on din (overlapping).
  reg [1:0] state;
  always @(posedge clk)
    if (rst) state <= 2'd0;
    else
      case (state)
        2'd0: state <= din ? 2'd1 : 2'd0;
        2'd1: state <= din ? 2'd1 : 2'd2;
        2'd2: state <= din ? 2'd3 : 2'd0;
        default: state <= din ? 2'd1 : 2'd2;
      endcase

  assign found = (state == 2'd3) && din;
  assign parity = ^count;
  assign led = count[3] | found;
endmodule
