// The one translation unit that holds the stb image libraries' code.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "host/media/stb_image_api.h"
