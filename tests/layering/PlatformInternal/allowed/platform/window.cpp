#include "platform/internal/keymap.h"
