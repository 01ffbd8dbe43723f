// Placeholder until the checker library lands.
namespace ploxen::check {
int check_placeholder() { return 0; }
} // namespace ploxen::check
