#include "input/keys.h"
