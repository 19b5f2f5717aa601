/*
 * Brings a frame of packed colour words down to a table of at most 256 colours and one index per
 * pixel, using libimagequant. The words are first spread into bytes, then the library quantizes
 * them, maps each pixel to an index and hands out the palette. The small deleter structs let
 * unique_ptr free the library's objects on each way out, including a throw.
 */
#include "share/colour_reduction.h"

#include <libimagequant.h>

#include <memory>
#include <stdexcept>

namespace tarvin {
namespace {

struct AttrFree {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
};
struct ImageFree {
    void operator()(liq_image* p) const { liq_image_destroy(p); }
};
struct ResultFree {
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};

}  // namespace

ReducedFrame reduceTo256(const std::vector<std::uint32_t>& pixels, int width, int height)
{
    // The quantizer reads bytes in the order red, green, blue, alpha.
    std::vector<std::uint8_t> rgba;
    rgba.reserve(4 * pixels.size());
    for (const std::uint32_t v : pixels) {
        rgba.push_back(static_cast<std::uint8_t>(v >> 16));
        rgba.push_back(static_cast<std::uint8_t>(v >> 8));
        rgba.push_back(static_cast<std::uint8_t>(v));
        // Each pixel is made opaque, whatever its top byte: 0xFF102030 becomes 10 20 30 FF.
        rgba.push_back(0xFF);
    }
    const std::unique_ptr<liq_attr, AttrFree> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), 256) != LIQ_OK)
        throw std::runtime_error("The colour quantizer cannot start");
    // The image refers to the bytes of rgba rather than copying them, so rgba must outlive it and
    // stay unchanged until the mapping is done.
    const std::unique_ptr<liq_image, ImageFree> image(liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0));
    liq_result* raw = nullptr;
    if (!image || liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK)
        throw std::runtime_error("The colour quantizer cannot reduce a frame");
    const std::unique_ptr<liq_result, ResultFree> result(raw);
    ReducedFrame reduced;
    reduced.indices.resize(pixels.size());
    if (liq_write_remapped_image(result.get(), image.get(), reduced.indices.data(), reduced.indices.size()) != LIQ_OK)
        throw std::runtime_error("The colour quantizer cannot map a frame");
    const liq_palette* palette = liq_get_palette(result.get());
    for (unsigned i = 0; i < palette->count; ++i)
        reduced.table.push_back(Colour{palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
    return reduced;
}

}  // namespace tarvin
