// The game's own pixels in the browser: the 480 by 480 of the page's
// canvas as the game drew them, read in the page, before any scaling
// or colour management shows them on the screen.
#ifndef ZORVIK_TESTS_E2E_CANVAS_CAPTURE_H
#define ZORVIK_TESTS_E2E_CANVAS_CAPTURE_H

#include <optional>

#include "browser.h"
#include "frame.h"

namespace e2e {

// The pixels of the page's <canvas id="canvas">, read with getImageData
// from a copy drawn onto a 2D canvas of the same size (the page's canvas
// itself is never read back), without their alpha. nullopt,
// with the reason in browser.error, when the page has no such canvas or
// it is not kWindowSize by kWindowSize pixels.
std::optional<Frame> CaptureCanvas(Browser& browser);

}  // namespace e2e

#endif
