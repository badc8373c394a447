// The hash cases again, with this file and the hash built with -funsigned-char.
#include <gtest/gtest.h>

#include <cstdint>

#include "opal3d/names.h"

static_assert(static_cast<char>(-1) > 0, "this file must be built with -funsigned-char");

#define NAME_HASH_SUITE NameHashUnsignedChar
#include "name_hash_cases.inc"
