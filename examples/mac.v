// A multiply-accumulate unit for the exploration example: WIDTH-bit operands, an accumulator
// wide enough for 16 products, synchronous clear and enable. Large enough (a few hundred LUTs
// at WIDTH = 6) for cluster sizes to matter, small enough to map in a second.
module mac #(
    parameter WIDTH = 8
) (
    input clk,
    input clr,
    input en,
    input [WIDTH-1:0] a,
    input [WIDTH-1:0] b,
    output reg [2*WIDTH+3:0] acc
);
`ifdef MAC_REGISTER_INPUTS
  reg [WIDTH-1:0] a_q, b_q;
  always @(posedge clk) begin
    a_q <= a;
    b_q <= b;
  end
`else
  wire [WIDTH-1:0] a_q = a, b_q = b;
`endif
  always @(posedge clk)
    if (clr) acc <= 0;
    else if (en) acc <= acc + a_q * b_q;
endmodule
