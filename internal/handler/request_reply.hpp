#pragma once
// Kept for includes written before the shared helpers moved: everything lives
// in internal/handler/handler_helpers.hpp.

#include "internal/handler/handler_helpers.hpp"
