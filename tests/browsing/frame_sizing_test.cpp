#include "browsing/frames/frame_sizing.h"
