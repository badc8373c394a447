#include <SDL.h>
#include <SDL2/SDL.h>
#include <SDL_events.h>
