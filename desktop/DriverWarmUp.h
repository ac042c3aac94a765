// DriverWarmUp.h - readies the GL driver on a background thread while the window opens: Mesa sets
// up its shader compiler (the parsed built-in functions) and its code generator once per process,
// and that set-up is most of the first frame's compiling and first draw. An off-screen context of
// the thread's own (EGL, no window, no display) compiles the renderer's start-up programs and
// draws once; it stays until the renderer has compiled its own, so the set-up is not let go between.
#pragma once

#include <functional>

namespace desktop {

// On the calling thread: makes the context, compiles and draws, calls `whileHeld` (which returns
// when the renderer's programs are compiled), then lets the context go. Where there is no EGL, or
// no context without a window, it only calls `whileHeld`. False when nothing was warmed.
bool warmUpGLDriver(const std::function<void()>& whileHeld);

}  // namespace desktop
