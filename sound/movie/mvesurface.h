// The movie player's frame surfaces: plain memory buffers that are locked
// for decoding and for reading their pixels, standing where the player's
// drawing surfaces of the display would be.
#pragma once

#include <cstdint>

struct MovieSurface;

// A maker of frame surfaces. Every call is checked by the player: a null
// surface fails the video set-up, a null lock fails the frame.
struct MovieDirectDraw {
  // A surface of width x height pixels of bytes_per_pixel, or null.
  MovieSurface* (*create)(int width, int height, int bytes_per_pixel);
  // Its pixels, rows of width x bytes_per_pixel bytes, or null.
  uint8_t* (*lock)(MovieSurface* surface);
  void (*unlock)(MovieSurface* surface);
  void (*release)(MovieSurface* surface);
};

// Surfaces in plain memory; sizes above kMovieSurfaceMostBytes are refused.
const MovieDirectDraw* movieMemorySurfaces();
constexpr long kMovieSurfaceMostBytes = 64L << 20;
