// #include <SDL.h>
/* #include <unistd.h> */
const char* kLine = "#include <SDL.h>";
//#include "app/app.h"
