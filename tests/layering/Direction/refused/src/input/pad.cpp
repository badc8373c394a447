#include <game/match.h>
