#include "store/migrations.hpp"

#include <array>

#include "history/schema.hpp"

namespace kovrane::store {

namespace {

// Append only: a released step is never edited or reordered, since files in
// the field have it applied already.
const std::array kMigrations{
    Migration{"history", history::kSchemaV1},
};

}  // namespace

std::span<const Migration> migrations() { return kMigrations; }

}  // namespace kovrane::store
