// Base64 (RFC 4648, with padding) as the browser hands over binary data:
// its pictures and the canvas's pixels.
#ifndef ZORVIK_TESTS_E2E_BASE64_H
#define ZORVIK_TESTS_E2E_BASE64_H

#include <optional>
#include <string>

namespace e2e {

// The bytes that text encodes; nullopt when text is not whole base64
// (a length that is no multiple of four, a character outside the
// alphabet, or padding anywhere but at the end).
std::optional<std::string> DecodeBase64(const std::string& text);

}  // namespace e2e

#endif
