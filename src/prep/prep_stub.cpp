// Placeholder until the preparation library lands.
namespace ploxen::prep {
int prep_placeholder() { return 0; }
} // namespace ploxen::prep
