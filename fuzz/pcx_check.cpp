#include <cstring>
#include <utility>
#include <vector>

#include "fuzz_checks.h"
#include "platform/machine.h"
#include "platform/pcx_decode.h"
#include "platform/pcx_encode.h"

namespace fuzz {
namespace {

// The picture as a file of its own: the screen's colour indices stay 2 bits x 1 plane, any
// other picture becomes the 24-bit colours it decoded to. The pixels move over, not copied.
pc::PcxImage as_image(pc::PcxPicture&& picture) {
    pc::PcxImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.bits_per_pixel = picture.native ? 2 : 8;
    image.planes = picture.native ? 1 : 3;
    image.pixels = std::move(picture.pixels);
    image.palette.assign(16, 0);
    return image;
}

}  // namespace

std::string check_pcx(std::span<const uint8_t> bytes) {
    pc::PcxPicture picture;
    pc::PcxStatus status = pc::pcx_decode_file_bytes(bytes, picture);
    bool shown = status == pc::PcxStatus::ok || status == pc::PcxStatus::truncated;
    if (!shown && (picture.height != 0 || !picture.pixels.empty()))
        return "a refused picture kept pixels";
    if (picture.width < 0 || picture.width > pc::kScreenW || picture.height < 0 ||
        picture.height > pc::kScreenH)
        return "a picture larger than the screen";
    if (picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height)
        return "pixels that do not fill width x height";
    if (picture.native) {
        for (uint32_t v : picture.pixels)
            if (v > 3) return "a colour index past 3";
    }

    // Placed off the top-left as well, so that the cut at every edge is exercised.
    int x = !bytes.empty() ? static_cast<int8_t>(bytes.back()) * 3 : 0;
    int y = bytes.size() > 1 ? static_cast<int8_t>(bytes[bytes.size() - 2]) * 2 : 0;
    pc::reset_machine();
    pc::enter_graphics_mode(0x2E, 0x00);
    pc::pcx_draw(picture, x, y);

    if (picture.height == 0) return "";
    const bool native = picture.native;
    const pc::PcxImage image = as_image(std::move(picture));
    pc::PcxPicture again;
    if (pc::pcx_decode_file_bytes(pc::pcx_encode(image), again) != pc::PcxStatus::ok)
        return "a decoded picture, written back, is refused";
    if (again.width != image.width || again.height != image.height || again.native != native ||
        again.pixels != image.pixels)
        return "a decoded picture, written back, reads differently";
    return "";
}

}  // namespace fuzz
