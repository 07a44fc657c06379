// The browser build's icon tool writes PNGs with Debian's stb_image_write header; the
// web build has no compiled libstb, so its one implementation is compiled here.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
