// Truth tables of LUT functions: bit m of the table is the value for the input assignment in
// which input j has the value of bit j of m. A table of n inputs takes max(1, 2^(n-6)) words; for
// n < 6 only the low 2^n bits of its word count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ploxen::prep {

constexpr int MAX_COVER_INPUTS = 16; // widest cover that is read into a truth table

inline size_t table_words(int inputs) {
  return inputs <= 6 ? 1 : size_t{1} << (inputs - 6);
}

// Mask of the bits of word that belong to a table of `inputs` inputs.
inline uint64_t table_mask(int inputs) {
  return inputs >= 6 ? ~uint64_t{0} : (uint64_t{1} << (1u << inputs)) - 1;
}

// One cube of a cover, given per input as '0', '1' or '-', ORed into the table.
void add_cube(uint64_t* table, int inputs, const char* literals);

void complement_table(uint64_t* table, int inputs);

bool table_bit(const uint64_t* table, size_t minterm);

// Whether the function changes with input `var`.
bool depends_on(const uint64_t* table, int inputs, int var);

// The table of the function with input `var` fixed to value, over the other inputs in order
// (written to out, which must not overlap table).
void cofactor(const uint64_t* table, int inputs, int var, bool value, uint64_t* out);

// The table of the function with input `second` (> first) tied to input `first`, over the other
// inputs in order (written to out).
void identify_inputs(const uint64_t* table, int inputs, int first, int second, uint64_t* out);

// An irredundant sum of products of a function of at most 7 inputs: one row per cube, the
// literals of input j at position j ('0', '1', '-'), each row a string of `inputs` characters.
std::vector<std::string> irredundant_cover(const uint64_t* table, int inputs);

} // namespace ploxen::prep
