// The whole program run end to end with redirected streams and no controlling terminal.

#include "support/program.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test_support::run_program;

} // namespace
