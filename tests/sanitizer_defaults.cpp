// The sanitizer settings every test program starts with, however it is run (ctest, by hand, under a
// debugger); ASAN_OPTIONS and LSAN_OPTIONS given at run time still add to them.
//
// Mesa's GLX library (libGLX_mesa.so.0) loads the machine's DRI driver (swrast_dri.so where there is no
// GPU) when SDL makes its OpenGL renderer; the driver allocates once, never frees it, and is unloaded at
// SDL_Quit, so the leak check reports it from an unknown module at exit. It is not ours and which driver
// leaks depends on the machine's graphics. Mesa is built without frame pointers, so only the slow unwinder
// reaches the libGLX_mesa frames that the suppression names.

extern "C" {

__attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

__attribute__((used, visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libGLX_mesa.so\n";
}

}  // extern "C"
