#include "core/clock.h"
#include "game/match.h"
#include <SDL.h>
