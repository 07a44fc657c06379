// Natively the font rasterizer's code comes from Debian's libstb; the browser build has
// no such library to link, so it compiles the same header's implementation here.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
