#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
