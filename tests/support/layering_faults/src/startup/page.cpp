// Start-up that speaks to the browser itself instead of through platform/web.
#include <emscripten/html5.h>
