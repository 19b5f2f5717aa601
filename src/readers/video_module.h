#pragma once

// The video reader, in a module of its own (tarvin-video.so) loaded on the first video: its libraries
// are not loaded by anything else.

#include <cstddef>
#include <memory>

#include "readers/frame_reader.h"

namespace tarvin::readers {

// Whether the first bytes are those of a video container (MP4, MOV, MKV, WebM, AVI, FLV, MPEG, Ogg, ASF).
bool looksLikeVideo(const std::uint8_t* head, std::size_t size);

// The reader itself, for the module and for the tests that link it.
std::unique_ptr<FrameReader> openVideoDirectly(std::unique_ptr<Bytes> bytes, const Limits& limits, Wanted wanted);

// Through the module, loaded on first use from beside the program or its installed place. Throws
// ReadError, also when the module is missing.
std::unique_ptr<FrameReader> openVideo(std::unique_ptr<Bytes> bytes, const Limits& limits, Wanted wanted);

// What the module exports: a reader, or none with the cause in error.
using OpenVideoFunction = FrameReader* (*)(Bytes* bytes, const Limits* limits, Wanted wanted, char* error,
                                           std::size_t errorSize);
inline constexpr const char* openVideoSymbol = "tarvin_open_video";

}  // namespace tarvin::readers

extern "C" tarvin::readers::FrameReader* tarvin_open_video(tarvin::readers::Bytes* bytes,
                                                           const tarvin::readers::Limits* limits,
                                                           tarvin::readers::Wanted wanted, char* error,
                                                           std::size_t errorSize);
