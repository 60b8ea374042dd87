#pragma once
// Every schema step of the local database, in the order they are applied.
#include <span>

#include "store/database.hpp"

namespace kovrane::store {

std::span<const Migration> migrations();

}  // namespace kovrane::store
