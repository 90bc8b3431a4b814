/*
 * Converts a picture to the screen's format and takes ownership of it: success frees the original,
 * failure hands the original back unconverted.
 */
#include "platform.h"

namespace {

SDL_Surface* Replace(SDL_Surface* picture, SDL_Surface* converted) {
    if (converted == nullptr) {
        return picture;
    }
    SDL_FreeSurface(picture);
    return converted;
}

}  // namespace

SDL_Surface* ToDisplayFormat(SDL_Surface* picture) {
    return Replace(picture, SDL_DisplayFormat(picture));
}

SDL_Surface* ToDisplayFormatAlpha(SDL_Surface* picture) {
    return Replace(picture, SDL_DisplayFormatAlpha(picture));
}
