#include "canvas_capture.h"

#include <string>

#include "base64.h"

namespace e2e {

namespace {

constexpr int kBytesPerPixel = 4;  // red, green, blue and alpha, as getImageData gives them

// A function of the canvas's expected side that gives its RGBA bytes in
// base64, or throws why not. The pixels are read off a copy, never off
// the page's canvas: a canvas read back again and again makes the
// browser warn on the page's console, which the tests keep for the
// page's own lines, and asking the canvas for a context could make one
// before the page does. Without Uint8Array's own toBase64, btoa takes a
// string of the bytes, built a slice at a time: one call of
// String.fromCharCode with every byte would overrun the argument limit.
constexpr const char* kReadPixels = R"js((side => {
    const canvas = document.getElementById('canvas');
    if (!canvas) throw new Error('the page has no canvas with id "canvas"');
    if (canvas.width !== side || canvas.height !== side)
        throw new Error('the canvas is ' + canvas.width + ' by ' + canvas.height);
    const context = new OffscreenCanvas(side, side).getContext('2d', {willReadFrequently: true});
    context.globalCompositeOperation = 'copy';
    context.drawImage(canvas, 0, 0);
    const bytes = new Uint8Array(context.getImageData(0, 0, side, side).data.buffer);
    if (bytes.toBase64) return bytes.toBase64();
    let text = '';
    for (let at = 0; at < bytes.length; at += 0x8000)
        text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
    return btoa(text);
}))js";

}  // namespace

std::optional<Frame> CaptureCanvas(Browser& browser) {
    const std::optional<nlohmann::json> value =
        Evaluate(browser, kReadPixels + ("(" + std::to_string(kWindowSize) + ")"));
    if (!value) {
        return std::nullopt;
    }
    const std::optional<std::string> bytes =
        value->is_string() ? DecodeBase64(value->get<std::string>()) : std::nullopt;
    if (!bytes ||
        bytes->size() != static_cast<size_t>(kWindowSize * kWindowSize * kBytesPerPixel)) {
        browser.error = "the canvas's pixels did not come whole";
        return std::nullopt;
    }
    Frame frame;
    frame.pixels.reserve(kWindowSize * kWindowSize);
    for (size_t at = 0; at < bytes->size(); at += kBytesPerPixel) {
        frame.pixels.push_back({static_cast<std::uint8_t>((*bytes)[at]),
                                static_cast<std::uint8_t>((*bytes)[at + 1]),
                                static_cast<std::uint8_t>((*bytes)[at + 2])});
    }
    return frame;
}

}  // namespace e2e
